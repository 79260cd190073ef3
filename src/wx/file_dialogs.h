#pragma once

#include "ui/dialogs.h"

#include <functional>

class wxWindow;

namespace vellumark::wx {

// The open dialog and the about box of the main window's commands.
class FileDialogs : public ui::DialogService {
public:
    explicit FileDialogs(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    std::optional<std::string> ShowOpenFileDialog(const std::string& filter, const std::string& initialFolder,
                                                  const std::string& initialName) override;

private:
    std::function<wxWindow*()> parent_;
};

} // namespace vellumark::wx
