#include "message_box_dialog.h"

#include "termination_signals.h"
#include "text_convert.h"
#include "titled_message_dialog.h"

#include "support/wrapped_text.h"

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>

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

// Lines of about this many characters read well; longer ones tire the eye.
constexpr int kReadableCharacters = 72;
// What the box puts beside its text (icon, margins) and the window manager around it.
constexpr int kBoxBesidesText = 160;

// The toolkit's box is as wide as its longest line: a long explanation (a path, then advice) made
// a box wider than the screen, its end out of sight. Lines are broken at a readable width, and
// never wider than the screen leaves room for.
wxString WrappedToScreen(const wxString& message, wxWindow* parent) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int display = parent != nullptr ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
    const int maxWidth = std::min(dc.GetCharWidth() * kReadableCharacters, screen.width - kBoxBesidesText);
    return ToWx(support::WrapText(FromWx(message), maxWidth, [&dc](std::string_view text) {
        return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size())).GetWidth();
    }));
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
    wxWindow* parent = parent_ ? parent_() : nullptr;
    TitledMessageDialog dialog(parent, WrappedToScreen(message, parent), ToWx(title),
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
