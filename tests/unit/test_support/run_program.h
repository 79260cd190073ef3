#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vellumark::testing {

struct ProgramRun {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;   // its standard output
};

// Runs the program with the arguments and extra environment entries ("NAME=value"), without a
// shell, and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnvironment = {});

} // namespace vellumark::testing
