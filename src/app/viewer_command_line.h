#pragma once

#include <string>
#include <vector>

namespace vellumark::app {

// What the command line asks of the viewer before anything else happens.
struct ViewerCommandLine {
    enum class Action {
        ShowBook,     // start as usual; the first argument, if any, is the file to show first
        PrintUsage,   // "--help" or "-h"
        PrintVersion, // "--version"
    };
    Action action = Action::ShowBook;
    // What to print for PrintUsage and PrintVersion (ends with a line feed).
    std::string text;
};

// Only a first argument that is exactly one of the options counts: any other argument names a
// file, whatever it looks like ("./--help" still opens a file of that name). `programPath` is
// argv[0]: books are copies of the viewer under names of their own, and the usage names the one
// that was started.
ViewerCommandLine ReadViewerCommandLine(const std::string& programPath,
                                        const std::vector<std::string>& arguments);

// The viewer's version, as the build defines it.
const char* ViewerVersion();

} // namespace vellumark::app
