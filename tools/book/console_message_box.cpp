/*
 * Prints each viewer message box as one "TITLE: text" line on the given stream, remembers whether
 * an error box appeared, and answers at once with the declining choice instead of waiting for
 * input.
 */
#include "console_message_box.h"

namespace vellumark::book {

ui::MessageAnswer ConsoleMessageBox::ShowMessage(const std::string& text, const std::string& title,
                                                 ui::MessageKind kind, ui::MessageButtons buttons) {
    // Message texts may end with a carriage return; on a console it would hide the line.
    std::string line = text;
    // Strips every trailing CR and LF, so "Done\r\n" prints as "Done".
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    std::fprintf(stream_, "%s: %s\n", title.c_str(), line.c_str());
    // Flushed at once so the line keeps its place among other output on the stream.
    std::fflush(stream_);
    if (kind == ui::MessageKind::Error) {
        errorShown_ = true;
    }
    switch (buttons) {
    case ui::MessageButtons::YesNo:
        return ui::MessageAnswer::No;
    case ui::MessageButtons::AbortRetry:
    case ui::MessageButtons::Abort:
        return ui::MessageAnswer::Abort;
    case ui::MessageButtons::OkCancel:
        return ui::MessageAnswer::Cancel;
    case ui::MessageButtons::Ok:
        break;
    }
    return ui::MessageAnswer::Ok;
}

} // namespace vellumark::book
