#pragma once

#include "handler_guard.h"
#include "placed_window.h"
#include "ui/phrase_list_view.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/htmllbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

#include <cstddef>
#include <memory>

namespace vellumark::search {
class PhraseListPane;
}

namespace vellumark::wx {

// The window that lists the pages holding a phrase: the phrase box, the rows (title, the page's
// path in the book, the text around the match with the match in bold), the count line and Stop. It is made
// once, hidden, and kept beside the main window (which destroys it); closing it only hides it. It is also the
// interface thread's door for the listing's thread: tasks posted to it run while the main loop
// runs, and none after it has ended.
class PhraseListWindow : public ui::PhraseListView, public ui::InterfaceThread {
public:
    PhraseListWindow(wxWindow* parent, HandlerGuard& guard);
    PhraseListWindow(const PhraseListWindow&) = delete;
    PhraseListWindow& operator=(const PhraseListWindow&) = delete;

    void Attach(search::PhraseListPane& pane) { pane_ = &pane; }

    void ShowWithPhraseFocused() override;
    ui::ScreenArea MainWindowArea() const override;
    ui::ScreenArea WorkArea() const override;
    ui::ScreenArea WindowArea() const override;
    void MoveTo(int left, int top) override;
    std::string PhraseText() const override;
    void ClearRows() override;
    void InsertRows(const std::vector<std::pair<std::size_t, ui::PhraseListEntry>>& rows) override;
    void SelectRow(std::size_t index) override;
    void SetCountText(const std::string& text) override;
    void SetStopEnabled(bool enabled) override;

    void Post(std::function<void()> task) override;
    void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) override;

private:
    template <typename Handler> void Forward(Handler&& handler);
    void OnListKey(wxKeyEvent& event);
    void OnListClick(wxMouseEvent& event);
    void OnPhraseKey(wxKeyEvent& event);

    HandlerGuard& guard_;
    wxDialog* dialog_;
    wxTextCtrl* phrase_;
    class RowList;
    RowList* list_;
    wxStaticText* count_;
    wxButton* stop_;
    std::unique_ptr<PlacedWindow> placed_;
    search::PhraseListPane* pane_ = nullptr;
    // The second click of a double click opens nothing more: its first click opened the row.
    bool ignoreNextRelease_ = false;
    // The pause after a change of the phrase.
    wxTimer typingPause_;
    std::function<void()> afterPause_;
};

} // namespace vellumark::wx
