#include "search/tform2.h"

#include "archive/find_pattern.h"
#include "search/phrase_list.h"
#include "support/paths.h"
#include "support/text_helpers.h"

namespace vellumark::search {

TForm2::TForm2(ui::SearchDialogView& view, ui::MessageBoxService& boxes,
               browser_control::BrowserControl& browser, const std::vector<std::string>& extractedFileList,
               std::function<bool()> endRequested)
    : view_(view), boxes_(boxes), browser_(browser), extractedFileList_(extractedFileList),
      endRequested_(std::move(endRequested)) {}

void TForm2::ShowSearchDialog() {
    FormShow();
    view_.ShowModal();
}

void TForm2::RepeatFind() {
    if (view_.PhraseText().empty()) {
        ShowSearchDialog();
        return;
    }
    Button1Click();
}

void TForm2::FormShow() {
    view_.MoveTo(view_.ScreenWidth() / 2 - view_.DialogWidth() / 2, kDialogTop);
    view_.SetFindButtonCaption(kFindCaption);
}

void TForm2::Edit1Change() {
    SearchIndex = 0;
}

void TForm2::Button3Click() {
    view_.CloseDialog();
}

void TForm2::Button1Click() {
    const std::string phrase = view_.PhraseText();
    // A page written on Windows holds a letter such as "é" as its one code-page byte; the phrase
    // is typed in UTF-8, so its code-page form is looked for too.
    const std::optional<std::string> codePagePhrase = CodePageForm(phrase);
    const auto count = static_cast<std::int64_t>(extractedFileList_.size());
    for (std::int64_t i = SearchIndex < 0 ? 0 : SearchIndex; i < count; ++i) {
        const std::string& path = extractedFileList_[static_cast<std::size_t>(i)];
        if (!support::IsPageAddress(path)) {
            continue;
        }
        // The walk holds the interface thread: a viewer asked to end (a logout, a kill) stops it
        // here, or the end would wait for tens of thousands of pages. The position stays.
        if (endRequested_ && endRequested_()) {
            return;
        }
        view_.SetStatusText("Searching " + support::FileNamePart(support::AsciiUpper(path)) + "...");
        if (archive::FindPatternInFile(path, phrase, 1) != -1 ||
            (codePagePhrase && archive::FindPatternInFile(path, *codePagePhrase, 1) != -1)) {
            // Navigate first: when the browser refuses, the caption and position stay as they were.
            browser_.Navigate(path);
            browser_.ShowPhraseOnNextPage(phrase);
            view_.SetFindButtonCaption(kFindNextCaption);
            SearchIndex = static_cast<std::int32_t>(i + 1);
            return;
        }
    }
    view_.SetStatusText("");
    boxes_.ShowMessage(kNoMorePages, "Information", ui::MessageKind::Information, ui::MessageButtons::Ok);
}

} // namespace vellumark::search
