#pragma once

#include "ui/search_dialog_view.h"

#include <functional>
#include <string>
#include <vector>

namespace vellumark::testing {

// The search dialog's window: holds what the logic set and records each status text shown.
// `whileShown` runs inside ShowModal, as the reader's clicks would.
class FakeSearchDialogView : public ui::SearchDialogView {
public:
    std::string PhraseText() const override { return phrase; }
    void SetFindButtonCaption(const std::string& caption) override { findCaption = caption; }
    void SetStatusText(const std::string& text) override {
        status = text;
        statusHistory.push_back(text);
    }
    int ScreenWidth() const override { return screenWidth; }
    int DialogWidth() const override { return dialogWidth; }
    void MoveTo(int newLeft, int newTop) override {
        left = newLeft;
        top = newTop;
    }
    void ShowModal() override {
        ++showCount;
        shown = true;
        if (whileShown) {
            whileShown();
        }
        shown = false;
    }
    void CloseDialog() override { ++closeCount; }

    std::string phrase;
    std::string findCaption;
    std::string status;
    std::vector<std::string> statusHistory;
    int screenWidth = 1024;
    int dialogWidth = 429;
    int left = -1;
    int top = -1;
    int showCount = 0;
    int closeCount = 0;
    bool shown = false;
    std::function<void()> whileShown;
};

} // namespace vellumark::testing
