#include "titled_message_dialog.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

namespace vellumark::wx {
namespace {

// Room the window manager takes beside the title: its icon, up to three buttons and margins.
constexpr int kTitleBarExtras = 120;

} // namespace

void TitledMessageDialog::AddMessageDialogDetails(wxSizer* sizer) {
    // Title bars commonly use a bold face of about the dialog's own size.
    wxClientDC dc(this);
    dc.SetFont(GetFont().Bold());
    const int titleWidth = dc.GetTextExtent(GetTitle()).GetWidth();
    sizer->Add(titleWidth + kTitleBarExtras, 0);
}

} // namespace vellumark::wx
