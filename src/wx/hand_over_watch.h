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
    using BringForward = std::function<void()>;

    // A later start of the book with a file hands it to handOver; one without a file asks for
    // bringForward, which runs at once, even while a handler holds files back.
    HandOverWatch(instance::ViewerInstance& instance, HandlerGuard& guard, HandOver handOver,
                  BringForward bringForward);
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
