#include "input_box_dialog.h"

#include "termination_signals.h"
#include "text_convert.h"

#include <wx/textdlg.h>

#include <gtk/gtk.h>

#include <memory>

namespace vellumark::wx {

std::optional<std::string> InputBoxDialog::ShowInputBox(const ui::InputBoxRequest& request) {
    if (TerminationSignals::Received() != 0) {
        return std::nullopt; // the viewer is ending: as if the reader cancelled
    }
    wxWindow* parent = parent_ ? parent_() : nullptr;
    std::unique_ptr<wxTextEntryDialog> dialog;
    if (request.masked) {
        dialog = std::make_unique<wxPasswordEntryDialog>(parent, ToWx(request.prompt), ToWx(request.caption),
                                                         ToWx(request.initialText));
    } else {
        dialog = std::make_unique<wxTextEntryDialog>(parent, ToWx(request.prompt), ToWx(request.caption),
                                                     ToWx(request.initialText));
    }
    if (request.maxLength > 0) {
        dialog->SetMaxLength(static_cast<unsigned long>(request.maxLength));
    }
    // A one-line question gains nothing from resizing; at a fixed size it offers no maximise box
    // either (window managers leave that out for a window that cannot grow). The toolkit fixes the
    // size itself, at the dialog's size with its decorations: on Wayland they are the toolkit's own
    // and known only once shown, so limits set here would clip the dialog.
    gtk_window_set_resizable(GTK_WINDOW(dialog->GetHandle()), FALSE);
    dialog->CentreOnScreen();
    if (dialog->ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return FromWx(dialog->GetValue());
}

} // namespace vellumark::wx
