#pragma once

#include <wx/msgdlg.h>

namespace vellumark::wx {

// A message box at least as wide as its title needs in the window manager's title bar. The
// toolkit's native box is only as wide as its text, so a short text under a longer title had
// its title cut by the window manager ("Info... tion").
class TitledMessageDialog : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;

protected:
    void AddMessageDialogDetails(wxSizer* sizer) override;
};

} // namespace vellumark::wx
