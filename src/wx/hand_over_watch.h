#pragma once

#include "handler_guard.h"
#include "instance/viewer_instance.h"

#include <wx/timer.h>

#include <functional>
#include <string>

namespace vellumark::wx {

// Takes the files later viewers hand to this one. The channel never blocks, so a short timer on
// the UI thread is enough to look at it. A file that arrives while a handler is running (a
// modal dialog is open, say) is held until that handler has returned, so it never lands in the
// middle of another command; its sender is answered only once the file is with the browser.
class HandOverWatch {
public:
    using HandOver = std::function<void(const std::string& name)>;

    HandOverWatch(instance::ViewerInstance& instance, HandlerGuard& guard, HandOver handOver);
    ~HandOverWatch();
    HandOverWatch(const HandOverWatch&) = delete;
    HandOverWatch& operator=(const HandOverWatch&) = delete;

private:
    void OnTimer(wxTimerEvent& event);

    instance::ViewerInstance& instance_;
    HandlerGuard& guard_;
    wxTimer timer_;
};

} // namespace vellumark::wx
