#pragma once

#include "browser_control/browser_control.h"
#include "ui/find_bar_view.h"

#include <cstddef>
#include <deque>
#include <string>

namespace vellumark::app {

// Find in the page shown, from the find bar: each change of the text finds it anew as it is
// typed, Enter and Shift+Enter go to the next and the previous match (round at the ends), and the
// bar says which match is shown of how many ("2 of 7"). Closing the bar unmarks the matches and
// gives the keyboard back to the page. The page view finds in the page's frames too; with
// selection switched off it still finds and marks, and makes nothing selectable.
class PageFind {
public:
    PageFind(ui::FindBarView& bar, browser_control::BrowserControl& browser);

    // "Find in Page..." or "/" in the page: shows the bar; a text left in it is found again.
    void Open();
    void TextChanged();
    void Next();
    void Previous();
    void Close();
    // The page view's answer to a find (BrowserEvents::FoundInPage).
    void Found(std::size_t matches);
    // A new page is shown: with the bar open, its text is found in it.
    void PageLoaded();

    // The line the bar shows now.
    std::string MatchText() const;

private:
    enum class Asked { Find, Next, Previous };
    void FindText();
    void Again(Asked direction);
    void ShowState();

    ui::FindBarView& bar_;
    browser_control::BrowserControl& browser_;
    // What the page view has been asked and not answered yet, oldest first.
    std::deque<Asked> waiting_;
    std::string text_; // the text found last
    std::size_t matches_ = 0;
    std::size_t current_ = 0; // 1-based; 0: no match shown
    bool answered_ = false;   // the page has answered the find of text_
};

} // namespace vellumark::app
