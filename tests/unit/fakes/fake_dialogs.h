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

// Answers each list of pages from a script (closed untouched when the script is empty) and records
// what was shown.
class FakePageList : public ui::PageListService {
public:
    struct Shown {
        ui::PageListKind kind;
        std::vector<ui::PageRow> rows;
    };
    ui::PageListAnswer ShowPageList(ui::PageListKind kind, const std::vector<ui::PageRow>& rows) override {
        shown.push_back({kind, rows});
        if (answers.empty())
            return {};
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<ui::PageListAnswer> answers;
    std::vector<Shown> shown;
};

} // namespace vellumark::testing
