#pragma once

#include "ui/dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::testing {

// Answers the open dialog from a script (cancel when the script is empty) and records what was
// offered and shown.
class FakeDialogs : public ui::DialogService {
public:
    std::optional<std::string> ShowOpenFileDialog(const std::string& filter, const std::string& initialFolder,
                                                  const std::string& initialName) override {
        openFilters.push_back(filter);
        openInitialFolders.push_back(initialFolder);
        openInitialNames.push_back(initialName);
        if (openAnswers.empty())
            return std::nullopt;
        auto answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> openAnswers;
    std::vector<std::string> openFilters;
    std::vector<std::string> openInitialFolders;
    std::vector<std::string> openInitialNames;
};

class FakeSearchDialog : public ui::SearchDialogService {
public:
    void ShowSearchDialog() override { ++shown; }
    void RepeatFind() override { ++repeated; }
    int shown = 0;
    int repeated = 0;
};

class FakePhraseList : public ui::PhraseListService {
public:
    void ShowPhraseList() override { ++shown; }
    int shown = 0;
};

} // namespace vellumark::testing
