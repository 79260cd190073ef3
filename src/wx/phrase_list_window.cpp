/*
 * Builds the phrase list window with wxWidgets and relays its events to a search::PhraseListPane.
 * The constructor lays out the phrase box, a list of HTML rows, a count line and Stop. It binds
 * each event to Forward, which calls the attached pane through the HandlerGuard; until Attach is
 * called, events go nowhere. The pane drives the window back through the view methods: it clears
 * rows or inserts them as markup built by RowMarkup, selects a row, and sets the count line and
 * Stop. Post and PostAfter run tasks later on the interface thread, PostAfter through one
 * restartable timer.
 */
#include "phrase_list_window.h"

#include "search/phrase_list_pane.h"
#include "termination_signals.h"
#include "text_convert.h"

#include <wx/display.h>
#include <wx/sizer.h>

#include <utility>

namespace vellumark::wx {
namespace {

constexpr int kGap = 6;
constexpr int kWidth = 520, kHeight = 420;

// Only <, > and & are replaced, which is enough for text between tags. For example, "a<b" becomes
// "a&lt;b".
wxString Escaped(const std::string& text) {
    wxString html;
    for (const wxUniChar c : ToWx(text)) {
        if (c == '<') {
            html += "&lt;";
        } else if (c == '>') {
            html += "&gt;";
        } else if (c == '&') {
            html += "&amp;";
        } else {
            html += c;
        }
    }
    return html;
}

// Note rows show their text whole, in italics. Other rows mark the match within the text in bold
// and underline.
wxString RowMarkup(const ui::PhraseListEntry& entry) {
    const std::string& text = entry.text;
    if (entry.note) {
        return "<b>" + Escaped(entry.title) + "</b><br><font size=\"-1\" color=\"#606060\">" +
               Escaped(entry.place) + "</font><br><font size=\"-1\"><i>" + Escaped(text) + "</i></font>";
    }
    // The mark is clamped to the text. With text "abcdef", markStart 4 and markLength 10, start is
    // 4 and length is min(10, 2) = 2, so "ef" is marked. A start past the end gives an empty mark
    // at the end.
    const std::size_t start = std::min(entry.markStart, text.size());
    const std::size_t length = std::min(entry.markLength, text.size() - start);
    wxString markup = "<b>" + Escaped(entry.title) + "</b><br><font size=\"-1\" color=\"#606060\">" +
                      Escaped(entry.place) + "</font>";
    // With no text, the row shows only the title and the place.
    if (!text.empty()) {
        markup += "<br><font size=\"-1\">" + Escaped(text.substr(0, start)) + "<b><u>" +
                  Escaped(text.substr(start, length)) + "</u></b>" + Escaped(text.substr(start + length)) +
                  "</font>";
    }
    return markup;
}

} // namespace

// The rows, drawn as they come into sight: a list of thousands of rows grows without measuring
// each row again.
class PhraseListWindow::RowList : public wxHtmlListBox {
public:
    explicit RowList(wxWindow* parent)
        : wxHtmlListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN) {}

    void ClearRows() {
        rows_.clear();
        SetItemCount(0);
        Refresh();
    }
    // Each index is a position in the list as it stands when that row goes in. Rows are therefore
    // inserted in the order given, and an index past the end appends: with two rows held, index 5
    // puts the row third.
    void Insert(const std::vector<std::pair<std::size_t, ui::PhraseListEntry>>& rows) {
        for (const auto& [index, entry] : rows) {
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(index, rows_.size())),
                         RowMarkup(entry));
        }
        // The count is set once, after all insertions. RefreshAll then redraws rows already in
        // sight, whose positions may have moved.
        SetItemCount(rows_.size());
        RefreshAll();
    }

protected:
    // A request past the end gives an empty row rather than reading beyond the vector.
    wxString OnGetItem(std::size_t n) const override { return n < rows_.size() ? rows_[n] : wxString(); }

private:
    std::vector<wxString> rows_;
};

PhraseListWindow::PhraseListWindow(wxWindow* parent, HandlerGuard& guard)
    : guard_(guard),
      dialog_(new wxDialog(parent, wxID_ANY, search::kPhraseListCaption, wxDefaultPosition,
                           wxSize(kWidth, kHeight), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)) {
    auto* prompt = new wxStaticText(dialog_, wxID_ANY, search::kPhraseListPrompt);
    phrase_ = new wxTextCtrl(dialog_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    list_ = new RowList(dialog_);
    count_ = new wxStaticText(dialog_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    stop_ = new wxButton(dialog_, wxID_ANY, search::kPhraseListStopCaption);
    stop_->Disable();

    auto* phraseRow = new wxBoxSizer(wxHORIZONTAL);
    phraseRow->Add(prompt, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    phraseRow->Add(phrase_, 1, wxALIGN_CENTER_VERTICAL);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(count_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    countRow->Add(stop_, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(phraseRow, 0, wxEXPAND | wxALL, kGap);
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    column->Add(countRow, 0, wxEXPAND | wxALL, kGap);
    dialog_->SetSizer(column);
    dialog_->SetSize(kWidth, kHeight);
    // placed_ is made only once the dialog and its sizer exist, since it attaches to the dialog's
    // native window.
    placed_ = std::make_unique<PlacedWindow>(dialog_);

    phrase_->Bind(wxEVT_TEXT_ENTER,
                  [this](wxCommandEvent&) { Forward([](auto& pane) { pane.PhraseEntered(); }); });
    phrase_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Forward([](auto& pane) { pane.PhraseChanged(); }); });
    phrase_->Bind(wxEVT_KEY_DOWN, &PhraseListWindow::OnPhraseKey, this);
    // The task is moved out and cleared before it runs. A task that calls PostAfter again
    // therefore keeps its new pause instead of having it wiped.
    typingPause_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (afterPause_) {
            guard_.Run(std::exchange(afterPause_, {}));
        }
    });
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        // A cleared selection comes as wxNOT_FOUND and is not forwarded.
        if (const int row = event.GetSelection(); row != wxNOT_FOUND) {
            Forward([row](auto& pane) { pane.RowSelected(static_cast<std::size_t>(row)); });
        }
    });
    list_->Bind(wxEVT_KEY_DOWN, &PhraseListWindow::OnListKey, this);
    list_->Bind(wxEVT_LEFT_UP, &PhraseListWindow::OnListClick, this);
    // Marks the release of the second click to be ignored by OnListClick. Skip keeps the list's
    // own double-click handling.
    list_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        ignoreNextRelease_ = true;
        event.Skip();
    });
    stop_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Forward([](auto& pane) { pane.StopClicked(); }); });
    // Escape closes through the close event below, so it hides the window just as the title bar's
    // close does.
    dialog_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            dialog_->Close();
            return;
        }
        // The key that opened the list takes the keyboard back to the phrase, from the rows too.
        if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) && event.GetKeyCode() == 'F') {
            phrase_->SetFocus();
            phrase_->SelectAll();
            return;
        }
        event.Skip();
    });
    dialog_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // Hidden, not destroyed: the rows and the phrase wait for the next showing, where the
        // reader left the window.
        placed_->KeepAt(dialog_->GetPosition());
        dialog_->Hide();
        Forward([](auto& pane) { pane.WindowClosed(); });
    });
}

template <typename Handler> void PhraseListWindow::Forward(Handler&& handler) {
    if (pane_ != nullptr) {
        guard_.Run([&] { handler(*pane_); });
    }
}

void PhraseListWindow::OnListKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Enter opens the selected row. With nothing selected, the key goes on as usual.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && list_->GetSelection() != wxNOT_FOUND) {
        const auto row = static_cast<std::size_t>(list_->GetSelection());
        Forward([row](auto& pane) { pane.RowOpened(row); });
        return;
    }
    event.Skip();
}

void PhraseListWindow::OnPhraseKey(wxKeyEvent& event) {
    // Down takes the keyboard into the list, onto its selected row, as Tab does.
    if (event.GetKeyCode() == WXK_DOWN && event.GetModifiers() == wxMOD_NONE && list_->GetItemCount() > 0) {
        list_->SetFocus();
        return;
    }
    event.Skip();
}

void PhraseListWindow::OnListClick(wxMouseEvent& event) {
    event.Skip();
    // Skip has already let the list select the row under the pointer. The flag is read and reset
    // in one step, so only one release is ignored per double click.
    if (std::exchange(ignoreNextRelease_, false)) {
        return;
    }
    // Finds the row under the release point in the list's own coordinates. A release below the
    // last row opens nothing.
    const int row = list_->VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND) {
        Forward([row](auto& pane) { pane.RowOpened(static_cast<std::size_t>(row)); });
    }
}

void PhraseListWindow::ShowWithPhraseFocused() {
    if (TerminationSignals::Received() != 0) {
        return; // the viewer is ending
    }
    dialog_->Show();
    dialog_->Raise();
    phrase_->SetFocus();
    phrase_->SelectAll();
}

namespace {

ui::ScreenArea AreaOf(const wxRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

ui::ScreenArea PhraseListWindow::MainWindowArea() const {
    // The dialog must have a parent window: it is dereferenced without a check.
    return AreaOf(dialog_->GetParent()->GetRect());
}

ui::ScreenArea PhraseListWindow::WorkArea() const {
    // A window that is on no known display is measured against display 0.
    const int display = wxDisplay::GetFromWindow(dialog_->GetParent());
    return AreaOf(wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea());
}

ui::ScreenArea PhraseListWindow::WindowArea() const {
    return AreaOf(dialog_->GetRect());
}

void PhraseListWindow::MoveTo(int left, int top) {
    // Moves the window through placed_, which also remembers the point for later showings.
    placed_->KeepAt(wxPoint(left, top));
}

std::string PhraseListWindow::PhraseText() const {
    return FromWx(phrase_->GetValue());
}

void PhraseListWindow::ClearRows() {
    list_->ClearRows();
}

void PhraseListWindow::InsertRows(const std::vector<std::pair<std::size_t, ui::PhraseListEntry>>& rows) {
    list_->Insert(rows);
}

void PhraseListWindow::SelectRow(std::size_t index) {
    // wxHtmlListBox::SetSelection sends no wxEVT_LISTBOX, so the pane is not told about a
    // selection it made itself.
    list_->SetSelection(static_cast<int>(index));
}

void PhraseListWindow::SetCountText(const std::string& text) {
    count_->SetLabel(ToWx(text));
}

void PhraseListWindow::SetStopEnabled(bool enabled) {
    // A button that goes grey under the keyboard would leave the keyboard nowhere.
    if (!enabled && wxWindow::FindFocus() == stop_) {
        phrase_->SetFocus();
    }
    stop_->Enable(enabled);
}

void PhraseListWindow::Post(std::function<void()> task) {
    // Safe from any thread: the task waits in the window's queue for the interface thread.
    dialog_->CallAfter([this, task = std::move(task)] { guard_.Run(task); });
}

void PhraseListWindow::PostAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    // One pause at a time is all the window needs: a later one replaces the one waiting.
    afterPause_ = std::move(task);
    // StartOnce restarts a running timer, so only the latest delay counts. For example, three
    // changes 100 ms apart with a 300 ms delay run one task, 300 ms after the third change.
    typingPause_.StartOnce(static_cast<int>(delay.count()));
}

} // namespace vellumark::wx
