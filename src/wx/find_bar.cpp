/*
 * Builds the find bar's row of controls and passes what the reader does there to the
 * FindBarActions given later through SetActions. The panel starts hidden; showing or hiding it
 * lays out the parent again, so the page above gains or loses the bar's height. In the text box,
 * Enter and Shift+Enter step through matches. Escape closes the bar from the text box or any of
 * its buttons.
 */
#include "find_bar.h"

#include "text_convert.h"

#include <wx/sizer.h>

#include <utility>

namespace vellumark::wx {
namespace {

constexpr int kGap = 4;
constexpr int kTextWidth = 240;
constexpr int kMatchesWidth = 110;
// The text box's colour while nothing matches, as browsers show it.
const wxColour kNothingFound(255, 200, 200);

} // namespace

FindBar::FindBar(wxWindow* parent, std::function<void()> giveBackKeyboard)
    : panel_(new wxPanel(parent)), giveBackKeyboard_(std::move(giveBackKeyboard)) {
    auto* label = new wxStaticText(panel_, wxID_ANY, "Find:");
    text_ =
        new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxSize(kTextWidth, -1), wxTE_PROCESS_ENTER);
    text_->SetName("Find in page");
    matches_ = new wxStaticText(panel_, wxID_ANY, "", wxDefaultPosition, wxSize(kMatchesWidth, -1),
                                wxST_NO_AUTORESIZE);
    previous_ = new wxButton(panel_, wxID_ANY, "Previous", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    next_ = new wxButton(panel_, wxID_ANY, "Next", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    close_ = new wxButton(panel_, wxID_ANY, "Close", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    previous_->SetToolTip("Previous match (Shift+Enter)");
    next_->SetToolTip("Next match (Enter)");
    close_->SetToolTip("Close the find bar (Esc)");

    // The stretch spacer takes whatever width is left, which keeps Close at the right end however
    // wide the window is.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kGap);
    row->Add(text_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, kGap);
    row->Add(previous_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kGap);
    row->Add(next_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kGap);
    row->Add(matches_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2 * kGap);
    row->AddStretchSpacer();
    row->Add(close_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    panel_->SetSizer(row);
    // Hidden until ShowFindBar, and the parent's sizer gives a hidden panel no room.
    panel_->Hide();

    // Each handler reads actions_ when the event fires, so SetActions may come after construction;
    // until then Run skips the empty action.
    text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Run(actions_.textChanged); });
    text_->Bind(wxEVT_KEY_DOWN, &FindBar::OnKey, this);
    previous_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(actions_.previous); });
    next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(actions_.next); });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(actions_.close); });
    // Escape on a button of the bar closes it too.
    for (wxWindow* button :
         {static_cast<wxWindow*>(previous_), static_cast<wxWindow*>(next_), static_cast<wxWindow*>(close_)}) {
        button->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE) {
                Run(actions_.close);
                return;
            }
            // Other keys go on, so Space and Enter still press the focused button.
            event.Skip();
        });
    }
}

// An empty action does nothing, so a partly filled FindBarActions is allowed.
void FindBar::Run(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

void FindBar::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Both Enter keys step through matches: Shift goes back, anything else goes forward.
        Run(event.ShiftDown() ? actions_.previous : actions_.next);
        return;
    }
    if (key == WXK_ESCAPE) {
        Run(actions_.close);
        return;
    }
    // Any other key goes on to the text box so it can be typed.
    event.Skip();
}

bool FindBar::HasKeyboard() const {
    const wxWindow* focus = wxWindow::FindFocus();
    // A hidden bar never has the keyboard, even if the focus is still on one of its controls.
    return panel_->IsShown() && focus != nullptr && (focus == text_ || focus->GetParent() == panel_);
}

void FindBar::ShowFindBar() {
    // The parent is laid out again only when the bar actually appears; a second Show just puts the
    // keyboard back in the text box.
    if (!panel_->IsShown()) {
        panel_->Show();
        panel_->GetParent()->Layout();
    }
    text_->SetFocus();
    // Selecting the old phrase lets typing replace it at once.
    text_->SelectAll();
}

void FindBar::HideFindBar() {
    panel_->Hide();
    panel_->GetParent()->Layout();
    // Focus would otherwise stay on a control that is now hidden.
    if (giveBackKeyboard_) {
        giveBackKeyboard_();
    }
}

bool FindBar::FindBarShown() const {
    return panel_->IsShown();
}

std::string FindBar::FindText() const {
    return FromWx(text_->GetValue());
}

void FindBar::SetMatchText(const std::string& text) {
    // The label has a fixed width and does not resize, so a long count is cut off and the row's
    // layout does not move.
    matches_->SetLabel(ToWx(text));
}

void FindBar::SetNothingFound(bool nothingFound) {
    // wxNullColour brings back the default background; Refresh repaints the box now.
    text_->SetBackgroundColour(nothingFound ? kNothingFound : wxNullColour);
    text_->Refresh();
}

} // namespace vellumark::wx
