#pragma once

#include <string>
#include <vector>

namespace vellumark::support {

// Starts `program` with `arguments` (argv[0] included) as a process of its own that outlives this
// one and is never waited for: it is handed to the system's reaper at once, so it never lingers as
// a zombie of this process. It inherits the environment, the current directory and the standard
// streams, and no other descriptor. Returns once the program runs; raises IoError naming the
// program when it could not be started.
void StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);

} // namespace vellumark::support
