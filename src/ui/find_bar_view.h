#pragma once

#include <string>

namespace vellumark::ui {

// The find bar at the bottom of the main window, as browsers have: a text box, a line that says
// which match is shown of how many, buttons for the next and previous match, and a close box. The
// window layer forwards each change of the text, Enter (next), Shift+Enter (previous), the
// buttons and Escape (close) to app::PageFind.
class FindBarView {
public:
    virtual ~FindBarView() = default;

    // Shows the bar (or leaves it shown) with the keyboard in its text box, the text selected.
    virtual void ShowFindBar() = 0;
    // Hides the bar and gives the keyboard back to the page.
    virtual void HideFindBar() = 0;
    virtual bool FindBarShown() const = 0;
    // The text to find, exactly as typed.
    virtual std::string FindText() const = 0;
    // "3 of 12", "No matches", or empty.
    virtual void SetMatchText(const std::string& text) = 0;
    // The text box says that nothing matches (as browsers colour it).
    virtual void SetNothingFound(bool nothingFound) = 0;
};

} // namespace vellumark::ui
