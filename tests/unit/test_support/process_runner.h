#pragma once

#include <string>
#include <vector>

namespace vellumark::testing {

struct ProcessResult {
    int exitCode = -1; // the exit status, or 128 + signal number when a signal ended the process
    std::string out;
    std::string err;
};

// Runs argv[0] (a path, not searched in PATH unless it has no '/') with the given arguments,
// without a shell, and waits for it, collecting stdout and stderr. `workingFolder` is the child's
// current folder when not empty; stdin reads `inputFile`, or nothing when it is empty; the child's
// environment is this process's with `extraEnvironment` ("NAME=value") set over it.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder = "",
                         const std::string& inputFile = "",
                         const std::vector<std::string>& extraEnvironment = {});

} // namespace vellumark::testing
