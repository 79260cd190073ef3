// One find of the search dialog over an extracted book: the walk through every page the find
// looks at, for a phrase that no page holds, timed. Not a test; bench/search_bench.sh runs it
// beside grep over the same files.
//
//   search_bench FOLDER PHRASE [RUNS]
//
// FOLDER plays the part of the extraction folder; its files (all of them, as the extraction
// lists them) make the extracted-file list. Prints the page count and the median time in ms.

#include "browser_control/browser_control.h"
#include "search/tform2.h"
#include "support/paths.h"
#include "ui/message_box.h"
#include "ui/search_dialog_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vellumark;

class QuietView : public ui::SearchDialogView {
public:
    explicit QuietView(std::string phrase) : phrase_(std::move(phrase)) {}
    std::string PhraseText() const override { return phrase_; }
    void SetFindButtonCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override { ++statusUpdates; }
    int ScreenWidth() const override { return 1024; }
    int DialogWidth() const override { return search::kDialogWidth; }
    void MoveTo(int, int) override {}
    void ShowModal() override {}
    void CloseDialog() override {}
    int statusUpdates = 0;

private:
    std::string phrase_;
};

class QuietBoxes : public ui::MessageBoxService {
public:
    ui::MessageAnswer ShowMessage(const std::string&, const std::string&, ui::MessageKind,
                                  ui::MessageButtons) override {
        ++shown;
        return ui::MessageAnswer::Ok;
    }
    int shown = 0;
};

class NoBrowser : public browser_control::BrowserControl {
public:
    void Navigate(const std::string& path) override { navigated = path; }
    void GoBack() override {}
    void GoForward() override {}
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    std::string ShownTitle() const override { return {}; }
    void Reload() override {}
    void SetZoom(int) override {}
    void ShowPhraseOnNextPage(const std::string&) override {}
    void ScrollNextPageTo(long) override {}
    std::optional<std::string> Print(const std::string&) override { return std::nullopt; }
    void SelectAll() override {}
    void CopyToClipboard() override {}
    void StopSound() override {}
    void SetTextSelectionEnabled(bool) override {}
    void SetReadDeadline(std::chrono::milliseconds) override {}
    void FindInPage(const std::string&) override {}
    void FindAgainInPage(bool) override {}
    void EndFindInPage() override {}
    std::string navigated;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER PHRASE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    const auto pages = std::count_if(files.begin(), files.end(),
                                     [](const std::string& file) { return support::IsPageAddress(file); });

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QuietView view(argv[2]);
        QuietBoxes boxes;
        NoBrowser browser;
        search::TForm2 form(view, boxes, browser, files);
        const auto start = std::chrono::steady_clock::now();
        form.Button1Click();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!browser.navigated.empty()) {
            std::fprintf(stderr, "the phrase was found in %s; choose one no page holds\n",
                         browser.navigated.c_str());
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("files %zu pages %ld find_ms %.1f\n", files.size(), static_cast<long>(pages),
                times[times.size() / 2]);
    return 0;
}
