#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vellumark::testing {

struct ProgramRun {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;   // its standard output
};

// Runs the program (looked up in PATH when it holds no '/') with the arguments and extra
// environment entries ("NAME=value"), without a shell, in `folder` when one is given, and waits
// for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnvironment = {}, const std::string& folder = {});

} // namespace vellumark::testing
