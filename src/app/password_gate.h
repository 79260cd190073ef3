#pragma once

#include "ui/input_box.h"
#include "ui/message_box.h"

#include <string>

namespace vellumark::app {

inline constexpr const char* PasswordPromptCaption = "This Viewer requires a password.";
inline constexpr const char* InvalidPasswordText = "Invalid Password.\r";

// Asks once for the viewer password when `storedPassword` (scrambled) is not the no-password
// value. The answer and the password are compared exactly after both lose their leading and
// trailing blanks and control characters (a password that is not UTF-8 is Windows-1252, and its
// UTF-8 form answers it too); Cancel answers with empty text. Returns false when the
// answer was refused, after telling the reader so.
bool PassViewerPasswordGate(const std::string& storedPassword, ui::InputBoxService& inputs,
                            ui::MessageBoxService& boxes);

// Removes every leading and trailing byte of code 32 or less.
std::string TrimBlanksAndControls(const std::string& text);

} // namespace vellumark::app
