#pragma once

#include "ui/message_box.h"

#include <cstdio>

namespace vellumark::book {

// The viewer's message boxes, shown on a console as "TITLE: text" lines. Nobody is there to press a
// button, so each box takes the answer that stops or declines: OK, No, Abort, Cancel.
class ConsoleMessageBox : public ui::MessageBoxService {
public:
    explicit ConsoleMessageBox(std::FILE* stream) : stream_(stream) {}

    ui::MessageAnswer ShowMessage(const std::string& text, const std::string& title, ui::MessageKind kind,
                                  ui::MessageButtons buttons) override;

    // Whether an error box was shown: the run then failed, whatever else it did.
    bool ErrorShown() const { return errorShown_; }

private:
    std::FILE* stream_;
    bool errorShown_ = false;
};

} // namespace vellumark::book
