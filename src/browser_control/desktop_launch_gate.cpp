/*
 * Remembers which address the engine last tied to a reader's gesture, and lets one matching
 * announced desktop address through per reader act.
 */
#include "browser_control/desktop_launch_gate.h"

namespace vellumark::browser_control {

void DesktopLaunchGate::EngineDeciding(const std::string& uri, bool userGesture) {
    if (userGesture) {
        gestureUri_ = uri;
    } else {
        gestureUri_.clear();
    }
}

bool DesktopLaunchGate::MayHandOver(const std::string& uri) {
    const bool allowed = readerActed_ && !gestureUri_.empty() && gestureUri_ == uri;
    if (allowed) {
        readerActed_ = false;
    }
    // Cleared on both outcomes, so one engine decision serves one announcement only.
    gestureUri_.clear();
    return allowed;
}

} // namespace vellumark::browser_control
