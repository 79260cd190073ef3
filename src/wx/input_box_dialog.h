#pragma once

#include "ui/input_box.h"

#include <functional>

class wxWindow;

namespace vellumark::wx {

// The one-line input box; a masked request gets a password field that shows no characters.
class InputBoxDialog : public ui::InputBoxService {
public:
    explicit InputBoxDialog(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    std::optional<std::string> ShowInputBox(const ui::InputBoxRequest& request) override;

private:
    std::function<wxWindow*()> parent_;
};

} // namespace vellumark::wx
