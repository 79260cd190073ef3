/*
 * Stands in for the message box. It records each box's text, title, kind and buttons. It answers
 * from the `answers` script in order, and once the script is used up it falls back to a fixed
 * answer that depends on the buttons.
 */
#pragma once

#include "ui/message_box.h"

#include <deque>
#include <string>
#include <vector>

namespace vellumark::testing {

// Records every box shown and answers from a script (Ok/first button when the script is empty).
class FakeMessageBox : public ui::MessageBoxService {
public:
    struct Shown {
        std::string text;
        std::string title;
        ui::MessageKind kind;
        ui::MessageButtons buttons;
    };

    ui::MessageAnswer ShowMessage(const std::string& text, const std::string& title, ui::MessageKind kind,
                                  ui::MessageButtons buttons) override {
        shown.push_back({text, title, kind, buttons});
        if (!answers.empty()) {
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With no scripted answer left, YesNo answers Yes, AbortRetry and Abort answer Abort, and
        // any other button set answers Ok.
        switch (buttons) {
        case ui::MessageButtons::YesNo:
            return ui::MessageAnswer::Yes;
        case ui::MessageButtons::AbortRetry:
        case ui::MessageButtons::Abort:
            return ui::MessageAnswer::Abort;
        default:
            return ui::MessageAnswer::Ok;
        }
    }

    std::vector<Shown> shown;
    std::deque<ui::MessageAnswer> answers;
};

} // namespace vellumark::testing
