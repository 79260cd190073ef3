#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vellumark::ui {

// What a text input box shows and accepts.
struct InputBoxRequest {
    std::string caption;
    std::string prompt;
    std::string initialText;
    // Password boxes hide what is typed: a password must never be readable over the reader's shoulder.
    bool masked = false;
    // The most characters the field accepts (0: no limit).
    std::size_t maxLength = 255;
};

// A modal one-line text input box with OK and Cancel. The wx layer shows a real dialog; tests use
// a scripted fake.
class InputBoxService {
public:
    virtual ~InputBoxService() = default;
    // The field's text when the reader presses OK; nothing when the box is cancelled or closed.
    virtual std::optional<std::string> ShowInputBox(const InputBoxRequest& request) = 0;
};

} // namespace vellumark::ui
