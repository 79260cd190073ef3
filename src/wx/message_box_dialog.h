#pragma once

#include "ui/message_box.h"

#include <functional>

class wxWindow;

namespace vellumark::wx {

// Message boxes as real modal dialogs.
class MessageBoxDialog : public ui::MessageBoxService {
public:
    // `parent` gives the window the boxes belong to, or nullptr while the main window is not
    // shown (boxes raised during start-up stand on their own).
    explicit MessageBoxDialog(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    ui::MessageAnswer ShowMessage(const std::string& text, const std::string& title, ui::MessageKind kind,
                                  ui::MessageButtons buttons) override;

private:
    std::function<wxWindow*()> parent_;
};

} // namespace vellumark::wx
