#pragma once

#include "browser_control/browser_control.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumark::testing {

// Records every call as one line ("Navigate x", "GoBack", ...). `failNext` makes the next call
// throw, as a view that refuses an operation does.
class FakeBrowserControl : public browser_control::BrowserControl {
public:
    void Navigate(const std::string& path) override {
        Record("Navigate " + path);
        navigated.push_back(path);
    }
    void GoBack() override { Record("GoBack"); }
    void GoForward() override { Record("GoForward"); }
    bool CanGoBack() const override { return canGoBack; }
    bool CanGoForward() const override { return canGoForward; }
    std::string ShownTitle() const override { return shownTitle; }
    void Reload() override { Record("Reload"); }
    void SetZoom(int percent) override { Record("Zoom " + std::to_string(percent)); }
    void ShowPhraseOnNextPage(const std::string& phrase) override { Record("ShowPhrase " + phrase); }
    void ScrollNextPageTo(long top) override { Record("ScrollTo " + std::to_string(top)); }
    std::optional<std::string> Print(const std::string& outputFolder) override {
        Record("Print " + outputFolder);
        if (printedFiles.empty())
            return std::nullopt;
        auto printed = printedFiles.front();
        printedFiles.erase(printedFiles.begin());
        return printed;
    }
    void FindInPage(const std::string& text) override { Record("FindInPage " + text); }
    void FindAgainInPage(bool backwards) override { Record(backwards ? "FindPrevious" : "FindNext"); }
    void EndFindInPage() override { Record("EndFindInPage"); }
    void SelectAll() override { Record("SelectAll"); }
    void CopyToClipboard() override { Record("CopyToClipboard"); }
    void StopSound() override { Record("StopSound"); }
    void SetTextSelectionEnabled(bool enabled) override {
        Record(enabled ? "SelectionOn" : "SelectionOff");
        selectionEnabled = enabled;
    }
    // Kept apart from `calls`: the logic sets it after every page made readable.
    void SetReadDeadline(std::chrono::milliseconds fromNow) override { readDeadlines.push_back(fromNow); }

    std::vector<std::string> calls;
    std::vector<std::string> navigated;
    std::vector<std::chrono::milliseconds> readDeadlines;
    // What each Print() answers in turn: the file printed to, or nothing (not to a file).
    std::vector<std::optional<std::string>> printedFiles;
    bool selectionEnabled = true;
    bool canGoBack = false;
    bool canGoForward = false;
    std::string shownTitle;
    bool failNext = false;

private:
    void Record(const std::string& call) {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("browser refused: " + call);
        }
        calls.push_back(call);
    }
};

} // namespace vellumark::testing
