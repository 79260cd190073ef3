#pragma once

#include <chrono>
#include <thread>

namespace vellumark::testing {

// Waits for work done on another thread: true once `condition` holds, false when `limit` passes
// first, so a case that waits for something that never comes fails instead of hanging.
template <typename Condition> bool HoldsWithin(std::chrono::milliseconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vellumark::testing
