#pragma once

namespace vellumark::wx {

// With VELLUMARK_STARTUP_TIMING set in the environment, the viewer writes to stderr, once each,
// the moments start-up reaches its milestones ("vellumark-timing <label> <milliseconds>", on
// the monotonic clock the benchmark scripts read too). Without it, nothing is written.
class StartupTiming {
public:
    static void Mark(const char* label);
};

} // namespace vellumark::wx
