#include "file_dialogs.h"

#include "termination_signals.h"
#include "text_convert.h"

#include <wx/filedlg.h>

namespace vellumark::wx {

std::optional<std::string> FileDialogs::ShowOpenFileDialog(const std::string& filter,
                                                           const std::string& initialFolder,
                                                           const std::string& initialName) {
    if (TerminationSignals::Received() != 0) {
        return std::nullopt; // the viewer is ending: as if the reader cancelled
    }
    // The filter's "Caption|patterns|..." form is the toolkit's own, so it is passed as it is.
    wxFileDialog dialog(parent_ ? parent_() : nullptr, wxFileSelectorPromptStr, ToWx(initialFolder),
                        ToWx(initialName), ToWx(filter), wxFD_OPEN);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return PathFromWx(dialog.GetPath());
}

} // namespace vellumark::wx
