#include "search_dialog_window.h"

#include "search/tform2.h"
#include "termination_signals.h"
#include "text_convert.h"

#include <wx/display.h>
#include <wx/sizer.h>

namespace vellumark::wx {

SearchDialogWindow::SearchDialogWindow(wxWindow* parent, HandlerGuard& guard)
    : guard_(guard), dialog_(new wxDialog(parent, wxID_ANY, search::kDialogCaption)) {
    phrase_ = new wxTextCtrl(dialog_, wxID_ANY);
    find_ = new wxButton(dialog_, wxID_ANY, search::kFindCaption);
    auto* close = new wxButton(dialog_, wxID_CANCEL, search::kCloseCaption);
    status_ = new wxStaticText(dialog_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                               wxBORDER_SUNKEN | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(phrase_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(find_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(close, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 8);
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog_->SetSizer(column);
    dialog_->SetMinClientSize(wxSize(search::kDialogWidth, -1));
    dialog_->Fit();
    find_->SetDefault();

    phrase_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Forward(&search::TForm2::Edit1Change); });
    find_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Forward(&search::TForm2::Button1Click); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Forward(&search::TForm2::Button3Click); });
}

void SearchDialogWindow::Forward(void (search::TForm2::*handler)()) {
    if (form_ != nullptr) {
        guard_.Run([&] { (form_->*handler)(); });
    }
}

std::string SearchDialogWindow::PhraseText() const {
    return FromWx(phrase_->GetValue());
}

void SearchDialogWindow::SetFindButtonCaption(const std::string& caption) {
    find_->SetLabel(ToWx(caption));
    dialog_->Layout();
}

void SearchDialogWindow::SetStatusText(const std::string& text) {
    status_->SetLabel(ToWx(text));
    // The walk that follows does not return to the event loop, so paint now.
    status_->Update();
}

int SearchDialogWindow::ScreenWidth() const {
    return wxDisplay(0u).GetGeometry().GetWidth();
}

int SearchDialogWindow::DialogWidth() const {
    return dialog_->GetSize().GetWidth();
}

void SearchDialogWindow::MoveTo(int left, int top) {
    dialog_->Move(left, top);
}

void SearchDialogWindow::ShowModal() {
    if (TerminationSignals::Received() != 0) {
        return; // the viewer is ending
    }
    phrase_->SetFocus();
    dialog_->ShowModal();
}

void SearchDialogWindow::CloseDialog() {
    if (dialog_->IsModal()) {
        dialog_->EndModal(wxID_CLOSE);
    } else {
        dialog_->Hide();
    }
}

} // namespace vellumark::wx
