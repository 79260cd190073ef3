#pragma once

#include "ui/find_bar_view.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace vellumark::wx {

// What the reader does in the find bar, passed on to the logic.
struct FindBarActions {
    std::function<void()> textChanged;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void()> close;
};

// The find bar under the page: "Find:", the text box, the match line, Previous, Next and a close
// box. Enter goes to the next match, Shift+Enter to the previous one, Escape closes the bar.
class FindBar : public ui::FindBarView {
public:
    // `giveBackKeyboard` hands the keyboard to the page once the bar is hidden.
    FindBar(wxWindow* parent, std::function<void()> giveBackKeyboard);

    wxPanel* Panel() const { return panel_; }
    void SetActions(FindBarActions actions) { actions_ = std::move(actions); }
    // The keyboard is in the bar (its text box or one of its buttons).
    bool HasKeyboard() const;

    void ShowFindBar() override;
    void HideFindBar() override;
    bool FindBarShown() const override;
    std::string FindText() const override;
    void SetMatchText(const std::string& text) override;
    void SetNothingFound(bool nothingFound) override;

private:
    void OnKey(wxKeyEvent& event);
    static void Run(const std::function<void()>& action);

    wxPanel* panel_;
    wxTextCtrl* text_;
    wxStaticText* matches_;
    wxButton* previous_;
    wxButton* next_;
    wxButton* close_;
    std::function<void()> giveBackKeyboard_;
    FindBarActions actions_;
};

} // namespace vellumark::wx
