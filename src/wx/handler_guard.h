#pragma once

#include "ui/message_box.h"

#include <functional>

namespace vellumark::wx {

// The boundary between the toolkit's events and the viewer's logic. Every handler the toolkit
// calls runs through Run(): an exception leaving the logic is shown in an error box and the
// viewer goes on, as the reader expects of a desktop program.
//
// It also knows whether a handler is still running, including one that waits inside a modal
// dialog: a termination request must not tear the windows down under such a handler, so the
// request is taken only once the outermost handler has returned.
class HandlerGuard {
public:
    explicit HandlerGuard(ui::MessageBoxService& boxes) : boxes_(boxes) {}

    void Run(const std::function<void()>& handler);

    bool InHandler() const { return depth_ > 0; }

    // Called each time the outermost handler returns.
    void SetAfterOutermostHandler(std::function<void()> callback) { afterOutermost_ = std::move(callback); }

private:
    void ShowError(const char* what);

    ui::MessageBoxService& boxes_;
    int depth_ = 0;
    std::function<void()> afterOutermost_;
};

} // namespace vellumark::wx
