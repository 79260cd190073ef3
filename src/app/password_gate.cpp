#include "app/password_gate.h"

#include "protect/page_password.h"
#include "protect/scrambler.h"

namespace vellumark::app {

std::string TrimBlanksAndControls(const std::string& text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

bool PassViewerPasswordGate(const std::string& storedPassword, ui::InputBoxService& inputs,
                            ui::MessageBoxService& boxes) {
    const std::string password = protect::UnscrambleValue(storedPassword);
    if (password == protect::NoViewerPassword) {
        return true;
    }
    ui::InputBoxRequest request;
    request.caption = PasswordPromptCaption;
    request.prompt = "Password";
    // Never shown as typed: someone looking over the reader's shoulder must not learn it.
    request.masked = true;
    request.maxLength = 255;
    const std::string answer = inputs.ShowInputBox(request).value_or(std::string());
    // A configuration written on Windows holds the password in its code page; the reader types
    // UTF-8, so that password is also answered by the same text in UTF-8, as page passwords are.
    if (protect::AnswerMatches(TrimBlanksAndControls(answer), TrimBlanksAndControls(password))) {
        return true;
    }
    boxes.ShowMessage(InvalidPasswordText, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
    return false;
}

} // namespace vellumark::app
