#include "search_dialog_window.h"

#include "search/tform2.h"
#include "termination_signals.h"
#include "text_convert.h"

#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace vellumark::wx {
namespace {

constexpr int kGap = 4;
// How long after showing the window manager may still change the dialog's frame.
constexpr auto kSettleTime = std::chrono::seconds(1);

} // namespace

SearchDialogWindow::SearchDialogWindow(wxWindow* parent, HandlerGuard& guard)
    : guard_(guard), dialog_(new wxDialog(parent, wxID_ANY, search::kDialogCaption)) {
    phrase_ = new wxTextCtrl(dialog_, wxID_ANY);
    find_ = new wxButton(dialog_, wxID_ANY, search::kFindCaption);
    auto* close = new wxButton(dialog_, wxID_CANCEL, search::kCloseCaption);
    // The toolkit draws no border around a label of its own, so the status line is a sunken box
    // holding the label.
    auto* statusBox = new wxPanel(dialog_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    status_ = new wxStaticText(statusBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    auto* statusLine = new wxBoxSizer(wxHORIZONTAL);
    statusLine->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    statusBox->SetSizer(statusLine);

    // The find button and the phrase on the first row, Close and the status line on the second,
    // the buttons in a column of their own at the left: the buttons line up, and the phrase and the
    // status line get the width the dialog gains.
    auto* rows = new wxFlexGridSizer(2, 2, kGap, kGap);
    rows->AddGrowableCol(1);
    rows->AddGrowableRow(0);
    rows->AddGrowableRow(1);
    rows->Add(find_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    rows->Add(phrase_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    rows->Add(close, 0, wxALIGN_CENTER_VERTICAL);
    rows->Add(statusBox, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    auto* margin = new wxBoxSizer(wxVERTICAL);
    margin->Add(rows, 1, wxEXPAND | wxALL, kGap);
    dialog_->SetSizer(margin);
    // The designed outer size; the rows share what the window manager's frame leaves of it.
    dialog_->SetSize(search::kDialogWidth, search::kDialogHeight);
    dialog_->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) {
            shownAt_ = std::chrono::steady_clock::now();
            dialog_->CallAfter([this] { KeepDesignedSize(); });
        }
        event.Skip();
    });
    dialog_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        KeepDesignedSize();
        event.Skip();
    });
    find_->SetDefault();
    // "Find Next" is shorter: the rows keep their places when the caption changes.
    find_->SetMinSize(find_->GetBestSize());
    placed_ = std::make_unique<PlacedWindow>(dialog_);

    phrase_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Forward(&search::TForm2::Edit1Change); });
    find_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Forward(&search::TForm2::Button1Click); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Forward(&search::TForm2::Button3Click); });
}

void SearchDialogWindow::KeepDesignedSize() {
    // The window manager reports its frame only after the dialog is shown, and the toolkit then
    // keeps the inner size and lets the outer one change; the designed outer size is asked for
    // again. Later the size is the reader's.
    const wxSize designed(search::kDialogWidth, search::kDialogHeight);
    if (std::chrono::steady_clock::now() - shownAt_ < kSettleTime && dialog_->GetSize() != designed) {
        dialog_->CallAfter([this, designed] { dialog_->SetSize(designed); });
    }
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
    placed_->KeepAt(wxPoint(left, top));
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
