#include "app/page_find.h"

namespace vellumark::app {

PageFind::PageFind(ui::FindBarView& bar, browser_control::BrowserControl& browser)
    : bar_(bar), browser_(browser) {}

void PageFind::Open() {
    bar_.ShowFindBar();
    if (!bar_.FindText().empty()) {
        FindText();
    }
}

void PageFind::TextChanged() {
    if (bar_.FindBarShown()) {
        FindText();
    }
}

void PageFind::FindText() {
    text_ = bar_.FindText();
    matches_ = 0;
    current_ = 0;
    answered_ = false;
    if (text_.empty()) {
        // Nothing to find: the marks of the last text go, and no answer is awaited.
        waiting_.clear();
        browser_.EndFindInPage();
        ShowState();
        return;
    }
    waiting_.push_back(Asked::Find);
    browser_.FindInPage(text_);
}

void PageFind::Next() {
    Again(Asked::Next);
}

void PageFind::Previous() {
    Again(Asked::Previous);
}

void PageFind::Again(Asked direction) {
    if (!bar_.FindBarShown()) {
        return;
    }
    if (bar_.FindText() != text_ || (answered_ && matches_ == 0 && !text_.empty())) {
        // A text not found yet (or found nowhere, on a page that may have changed): find it anew.
        FindText();
        return;
    }
    if (text_.empty() || !answered_) {
        return;
    }
    waiting_.push_back(direction);
    browser_.FindAgainInPage(direction == Asked::Previous);
    // The page shows the next match at once; the count stays that of the find.
    if (direction == Asked::Next) {
        current_ = current_ >= matches_ ? 1 : current_ + 1;
    } else {
        current_ = current_ <= 1 ? matches_ : current_ - 1;
    }
    ShowState();
}

void PageFind::Close() {
    waiting_.clear();
    answered_ = false;
    text_.clear();
    matches_ = current_ = 0;
    browser_.EndFindInPage();
    bar_.SetMatchText("");
    bar_.SetNothingFound(false);
    bar_.HideFindBar();
}

void PageFind::Found(std::size_t matches) {
    if (waiting_.empty()) {
        return; // an answer for a find the bar has let go of
    }
    const Asked asked = waiting_.front();
    waiting_.pop_front();
    if (asked != Asked::Find || !waiting_.empty()) {
        // Answers to the moves, and to finds since replaced by newer ones, change nothing shown.
        return;
    }
    answered_ = true;
    matches_ = matches;
    current_ = matches > 0 ? 1 : 0;
    ShowState();
}

void PageFind::PageLoaded() {
    if (bar_.FindBarShown() && !bar_.FindText().empty()) {
        FindText();
    }
}

std::string PageFind::MatchText() const {
    if (text_.empty() || !answered_) {
        return "";
    }
    if (matches_ == 0) {
        return "No matches";
    }
    return std::to_string(current_) + " of " + std::to_string(matches_);
}

void PageFind::ShowState() {
    bar_.SetMatchText(MatchText());
    bar_.SetNothingFound(answered_ && !text_.empty() && matches_ == 0);
}

} // namespace vellumark::app
