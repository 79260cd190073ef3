#pragma once

#include <string>

namespace vellumark::wx {

// A start whose file the running viewer did not take tells the reader so in a box of its own
// (and on standard error when no box can be shown), then ends. Returns the exit status: 1.
int ReportHandOverFailure(int argc, char** argv, const std::string& text);

} // namespace vellumark::wx
