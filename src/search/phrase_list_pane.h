#pragma once

#include "browser_control/browser_control.h"
#include "search/phrase_list_results.h"
#include "search/phrase_list_worker.h"
#include "ui/dialogs.h"
#include "ui/phrase_list_view.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vellumark::search {

// The list of every page holding a phrase, in a window that stays open beside the page. A pause in
// typing, or Enter, in the phrase box lists the pages (PhraseLister's rules: the page's text as
// the reader reads it) off the interface thread, each row put in its ranked place as it is found;
// a new phrase replaces the listing, Stop ends it. Opening a row shows its page the way the search
// dialog shows a find: through the page hooks (a password page asks as usual), scrolled to the
// phrase with every occurrence marked.
class PhraseListPane : public ui::PhraseListService, private PhraseListReceiver {
public:
    PhraseListPane(ui::PhraseListView& view, ui::InterfaceThread& interfaceThread,
                   browser_control::BrowserControl& browser,
                   const std::vector<std::string>& extractedFileList, const std::string& bookFolder);
    ~PhraseListPane() override;
    PhraseListPane(const PhraseListPane&) = delete;
    PhraseListPane& operator=(const PhraseListPane&) = delete;

    void ShowPhraseList() override;

    // Enter in the phrase box. A phrase other than the listed one starts its listing; the listed
    // phrase again opens the selected row (so Enter, Enter shows the first page), or does nothing
    // while its listing is still looking for a first row; a listing stopped before it found any
    // starts again. An empty phrase empties the list.
    void PhraseEntered();
    // The phrase changed (a key, a paste): once typing pauses, the pages of the phrase are listed.
    void PhraseChanged();
    // The reader moved the selection (keys or mouse).
    void RowSelected(std::size_t index);
    // The reader opens a row: Enter in the list, a click or a double click on it.
    void RowOpened(std::size_t index);
    void StopClicked();
    // The window was closed: the listing stops, its rows stay for the next showing.
    void WindowClosed();
    // The viewer is ending: the listing stops and nothing reads the book's files any more.
    void Shutdown();

    const PhraseListResults& Results() const { return results_; }

private:
    void RowsArrived(std::uint64_t generation, std::vector<PhraseListRow> rows) override;
    void ListingEnded(std::uint64_t generation, const PhraseListResult& result) override;
    void StartListing(const std::string& phrase);
    void ShowState();

    ui::PhraseListView& view_;
    browser_control::BrowserControl& browser_;
    const std::vector<std::string>& extractedFileList_;
    const std::string& bookFolder_;
    ui::InterfaceThread& interfaceThread_;
    // Counts the changes of the phrase: a pause ends only for the change made last.
    std::uint64_t typing_ = 0;
    PhraseListResults results_;
    // The window gets its place once; afterwards it stays where the reader leaves it.
    bool placed_ = false;
    // Last: its thread ends before the rest goes.
    PhraseListWorker worker_;
};

} // namespace vellumark::search
