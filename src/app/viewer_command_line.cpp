/*
 * Turns the arguments after the program's name into one of three actions, plus the text to print
 * for the two printing ones. ReadViewerCommandLine looks only at the first argument. ProgramName
 * and UsageText build the usage from the path the viewer was started under, and ViewerVersion
 * supplies the version line.
 */
#include "app/viewer_command_line.h"

#include "support/version.h"

namespace vellumark::app {
namespace {

std::string ProgramName(const std::string& programPath) {
    // Keeps the part after the last '/', so "/opt/books/atlas" gives "atlas"; an empty path or one
    // ending in '/' falls back to "vellumark".
    const auto slash = programPath.rfind('/');
    const std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    return name.empty() ? std::string("vellumark") : name;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [BOOK] [FILE]\n"
           "Shows a book, starting at its first page: BOOK when the first argument is a book file\n"
           "(a book program or a .vmbook archive, which is read and never run), otherwise the book\n"
           "attached to this program.\n"
           "\n"
           "FILE, when given, is shown first instead; a relative name is taken from the book's\n"
           "own folder. When a viewer of the book is already running, FILE is handed to it (or,\n"
           "without FILE, its window comes forward) and this one ends.\n"
           "\n"
           "Options (only as the first argument):\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

} // namespace

const char* ViewerVersion() {
    return VELLUMARK_VERSION;
}

ViewerCommandLine ReadViewerCommandLine(const std::string& programPath,
                                        const std::vector<std::string>& arguments) {
    ViewerCommandLine command;
    // No arguments leaves the default: ShowBook with empty text.
    if (arguments.empty()) {
        return command;
    }
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") {
        command.action = ViewerCommandLine::Action::PrintUsage;
        command.text = UsageText(ProgramName(programPath));
    } else if (first == "--version") {
        command.action = ViewerCommandLine::Action::PrintVersion;
        command.text = std::string("Vellumark ") + ViewerVersion() + "\n";
    }
    return command;
}

} // namespace vellumark::app
