#pragma once

#include <string>
#include <vector>

namespace vellumark::book {

// Each subcommand takes the arguments after its name and returns the process exit code. Usage
// mistakes are raised as UsageError, failures as ToolError; main() reports both.
int RunBuild(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);
int RunSearch(const std::vector<std::string>& args);

} // namespace vellumark::book
