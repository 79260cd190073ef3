#pragma once

#include "browser_control/browser_control.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/search_dialog_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellumark::search {

// The texts the search dialog shows.
inline constexpr const char* kDialogCaption = "Search For...";
inline constexpr const char* kFindCaption = "Find Page Containing";
inline constexpr const char* kFindNextCaption = "Find Next";
inline constexpr const char* kCloseCaption = "Close";
inline constexpr const char* kNoMorePages = "No more pages.";
inline constexpr int kDialogWidth = 429;
inline constexpr int kDialogHeight = 98;
inline constexpr int kDialogTop = 150;

// Finds the next extracted page holding a phrase and shows it. The walk goes through the
// extracted files in archive order from SearchIndex, looking only at names with ".HTM" or ".TXT"
// anywhere in them (any letter case), and tests each file as stored on disk. The dialog lives
// as long as the program, so the phrase and the position survive between showings; changing
// the phrase starts again at the first file.
//
// It is also the search service of the main window: the toolbar's Search button and the menu's
// Search item both call ShowSearchDialog() and so meet the same dialog in the same state, and a
// repeated find from the main window goes on from the same position with the same phrase.
class TForm2 : public ui::SearchDialogService {
public:
    // `endRequested` (when given) says the viewer is ending: a walk stops at the next page, quietly.
    TForm2(ui::SearchDialogView& view, ui::MessageBoxService& boxes, browser_control::BrowserControl& browser,
           const std::vector<std::string>& extractedFileList, std::function<bool()> endRequested = {});

    void ShowSearchDialog() override;
    void RepeatFind() override;

    void FormShow();
    void Button1Click();
    void Button3Click();
    void Edit1Change();

    // The index in the extracted-file list at which the next find begins.
    std::int32_t SearchIndex = 0;

private:
    ui::SearchDialogView& view_;
    ui::MessageBoxService& boxes_;
    browser_control::BrowserControl& browser_;
    const std::vector<std::string>& extractedFileList_;
    std::function<bool()> endRequested_;
};

} // namespace vellumark::search
