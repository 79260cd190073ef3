#include "message_box_dialog.h"

#include "termination_signals.h"
#include "text_convert.h"
#include "titled_message_dialog.h"

namespace vellumark::wx {
namespace {

long IconStyle(ui::MessageKind kind) {
    switch (kind) {
    case ui::MessageKind::Error:
        return wxICON_ERROR;
    case ui::MessageKind::Warning:
        return wxICON_WARNING;
    case ui::MessageKind::Confirmation:
        return wxICON_QUESTION;
    case ui::MessageKind::Information:
        break;
    }
    return wxICON_INFORMATION;
}

long ButtonStyle(ui::MessageButtons buttons) {
    switch (buttons) {
    case ui::MessageButtons::YesNo:
    case ui::MessageButtons::AbortRetry: // shown as a two-button box with its own labels
        return wxYES_NO;
    case ui::MessageButtons::OkCancel:
        return wxOK | wxCANCEL;
    case ui::MessageButtons::Ok:
    case ui::MessageButtons::Abort:
        break;
    }
    return wxOK;
}

// The answer of a box the viewer does not show because it is ending: the one that changes
// nothing and ends any retry loop.
ui::MessageAnswer EndingAnswer(ui::MessageButtons buttons) {
    switch (buttons) {
    case ui::MessageButtons::YesNo:
        return ui::MessageAnswer::No;
    case ui::MessageButtons::OkCancel:
        return ui::MessageAnswer::Cancel;
    case ui::MessageButtons::AbortRetry:
    case ui::MessageButtons::Abort:
        return ui::MessageAnswer::Abort;
    case ui::MessageButtons::Ok:
        break;
    }
    return ui::MessageAnswer::Ok;
}

} // namespace

ui::MessageAnswer MessageBoxDialog::ShowMessage(const std::string& text, const std::string& title,
                                                ui::MessageKind kind, ui::MessageButtons buttons) {
    if (TerminationSignals::Received() != 0) {
        return EndingAnswer(buttons);
    }
    wxString message = MessageTextToWx(text);
    // A trailing line break would only add an empty line under the text.
    while (message.EndsWith("\n")) {
        message.RemoveLast();
    }
    TitledMessageDialog dialog(parent_ ? parent_() : nullptr, message, ToWx(title),
                               ButtonStyle(buttons) | IconStyle(kind) | wxCENTRE);
    if (buttons == ui::MessageButtons::AbortRetry) {
        dialog.SetYesNoLabels("&Abort", "&Retry");
    } else if (buttons == ui::MessageButtons::Abort) {
        dialog.SetOKLabel("&Abort");
    }
    if (buttons == ui::MessageButtons::YesNo) {
        // Without a Cancel button the toolkit's dialog takes Escape and the close box for its
        // first button; a question closed unanswered must not be taken for a yes.
        dialog.SetEscapeId(wxID_NO);
    }
    const int answer = dialog.ShowModal();
    switch (answer) {
    case wxID_OK:
        return buttons == ui::MessageButtons::Abort ? ui::MessageAnswer::Abort : ui::MessageAnswer::Ok;
    case wxID_YES:
        return buttons == ui::MessageButtons::AbortRetry ? ui::MessageAnswer::Abort : ui::MessageAnswer::Yes;
    case wxID_NO:
        return buttons == ui::MessageButtons::AbortRetry ? ui::MessageAnswer::Retry : ui::MessageAnswer::No;
    default:
        return ui::MessageAnswer::Cancel;
    }
}

} // namespace vellumark::wx
