#include "startup_timing.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace vellumark::wx {

void StartupTiming::Mark(const char* label) {
    // Read once; the marks are a measuring aid with no effect on the viewer's behaviour.
    static const bool enabled = std::getenv("VELLUMARK_STARTUP_TIMING") != nullptr;
    static std::set<std::string> marked;
    if (!enabled || !marked.insert(label).second) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "vellumark-timing %s %.3f\n", label, now.tv_sec * 1000.0 + now.tv_nsec / 1e6);
    std::fflush(stderr);
}

} // namespace vellumark::wx
