#include "handler_guard.h"

#include <exception>
#include <string>

namespace vellumark::wx {

void HandlerGuard::Run(const std::function<void()>& handler) {
    ++depth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError(nullptr);
    }
    --depth_;
    if (depth_ == 0 && afterOutermost_) {
        afterOutermost_();
    }
}

void HandlerGuard::ShowError(const char* what) {
    std::string text = what != nullptr ? what : "";
    if (text.empty()) {
        text = "An unexpected error occurred.";
    }
    try {
        boxes_.ShowMessage(text, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
    } catch (...) {
        // The error box itself failed (the display is gone): nothing is left to tell the reader.
    }
}

} // namespace vellumark::wx
