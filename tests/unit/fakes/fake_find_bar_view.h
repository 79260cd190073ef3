/*
 * Stands in for the main window's find bar. Public fields hold whatever the logic last set, and a
 * test can preset the search text through `text` and read the rest afterwards.
 */
#pragma once

#include "ui/find_bar_view.h"

#include <string>

namespace vellumark::testing {

// The main window's find bar: holds what the logic set.
class FakeFindBarView : public ui::FindBarView {
public:
    void ShowFindBar() override {
        shown = true;
        // Counts every call, including one made while the bar is already shown, so a test can tell
        // a repeated show apart.
        ++showings;
    }
    void HideFindBar() override { shown = false; }
    bool FindBarShown() const override { return shown; }
    std::string FindText() const override { return text; }
    void SetMatchText(const std::string& line) override { matchText = line; }
    void SetNothingFound(bool nothing) override { nothingFound = nothing; }

    bool shown = false;
    int showings = 0;
    std::string text;
    std::string matchText;
    bool nothingFound = false;
};

} // namespace vellumark::testing
