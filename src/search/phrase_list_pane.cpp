/*
 * Connects the phrase-list window to the listing machinery. Typing and Enter in the phrase box
 * arrive at PhraseChanged and PhraseEntered, which either start a listing, with results_ handing
 * out a generation and the worker running it, or act on the current listing. The worker calls
 * RowsArrived and ListingEnded on the interface thread. There results_ drops anything from an old
 * generation and gives each row its index before the view is told. Opening a row sends the browser
 * to the page and asks it to show the phrase there, and ShowState refreshes the count line and the
 * Stop button after each change.
 */
#include "search/phrase_list_pane.h"

#include "search/listed_page.h"

#include <utility>

namespace vellumark::search {
namespace {

ui::PhraseListEntry EntryOf(const PhraseListRow& row) {
    const PageFinding& found = row.finding;
    if (found.asksPassword) {
        // A password page shows a fixed note in place of a snippet, with no mark.
        return {found.title, row.bookPath, std::string(kAsksPasswordNote), 0, 0, true};
    }
    return {found.title, row.bookPath, found.snippet.text, found.snippet.markStart, found.snippet.markLength,
            false};
}

} // namespace

PhraseListPane::PhraseListPane(ui::PhraseListView& view, ui::InterfaceThread& interfaceThread,
                               browser_control::BrowserControl& browser,
                               const std::vector<std::string>& extractedFileList,
                               const std::string& bookFolder)
    : view_(view), browser_(browser), extractedFileList_(extractedFileList), bookFolder_(bookFolder),
      interfaceThread_(interfaceThread), worker_(interfaceThread, *this) {}

PhraseListPane::~PhraseListPane() {
    Shutdown();
}

void PhraseListPane::ShowPhraseList() {
    if (!placed_) {
        placed_ = true;
        const ui::ScreenArea window = view_.WindowArea();
        const ScreenPoint place =
            PhraseListPlace(view_.MainWindowArea(), view_.WorkArea(), window.width, window.height);
        view_.MoveTo(place.left, place.top);
    }
    view_.ShowWithPhraseFocused();
}

void PhraseListPane::PhraseChanged() {
    const std::uint64_t change = ++typing_;
    // Each change captures its own count, and only the task whose count still equals typing_ when
    // the pause ends does anything: three quick keys give changes 1, 2 and 3, and only the third
    // task lists.
    interfaceThread_.PostAfter(kTypingPause, [this, change] {
        if (change != typing_) {
            return; // typed on: a later pause lists
        }
        const std::string phrase = view_.PhraseText();
        // An emptied box goes through PhraseEntered, which stops the worker and clears the list.
        if (phrase.empty()) {
            PhraseEntered();
        } else if (phrase != results_.Phrase()) {
            StartListing(phrase);
        }
    });
}

void PhraseListPane::PhraseEntered() {
    ++typing_; // the pause of what was typed lists nothing more
    const std::string phrase = view_.PhraseText();
    if (phrase.empty()) {
        worker_.RequestStop();
        results_.Clear();
        view_.ClearRows();
        ShowState();
        return;
    }
    using State = PhraseListResults::State;
    // A listing the reader stopped before it found any row is treated as not done, so Enter on the
    // same phrase starts it over.
    const bool stoppedEmpty = results_.CurrentState() == State::Stopped && results_.Rows().empty();
    if (phrase == results_.Phrase() && results_.CurrentState() != State::Empty && !stoppedEmpty) {
        // While the listing still runs with no row yet, Selected is empty, so Enter does nothing.
        if (const auto selected = results_.Selected()) {
            RowOpened(*selected);
        }
        return;
    }
    StartListing(phrase);
}

void PhraseListPane::StartListing(const std::string& phrase) {
    // Start begins a new generation, so rows still queued for the previous listing are refused by
    // results_.Add.
    const std::uint64_t generation = results_.Start(phrase);
    view_.ClearRows();
    ShowState();
    // The list is taken as it stands now; the listing's thread never sees it change.
    worker_.Start(generation, phrase, extractedFileList_, bookFolder_);
}

void PhraseListPane::RowSelected(std::size_t index) {
    results_.Select(index);
}

void PhraseListPane::RowOpened(std::size_t index) {
    // Ignores an index that the rows held now do not reach.
    if (index >= results_.Rows().size()) {
        return;
    }
    results_.Select(index);
    const PhraseListRow& row = results_.Rows()[index];
    // Navigate first: when the browser refuses, no phrase waits for a page that never comes.
    browser_.Navigate(row.path);
    browser_.ShowPhraseOnNextPage(results_.Phrase());
}

void PhraseListPane::StopClicked() {
    // Only a running listing is stopped; once results_ is stopped, whatever later arrives for it
    // is dropped even before the thread sees the request.
    if (results_.Stop()) {
        worker_.RequestStop();
        ShowState();
    }
}

void PhraseListPane::WindowClosed() {
    StopClicked();
}

void PhraseListPane::Shutdown() {
    // Marks the results stopped before joining, so rows delivered afterwards for this listing are
    // dropped.
    results_.Stop();
    worker_.StopAndWait();
}

void PhraseListPane::RowsArrived(std::uint64_t generation, std::vector<PhraseListRow> rows) {
    std::vector<std::pair<std::size_t, ui::PhraseListEntry>> placed;
    placed.reserve(rows.size());
    for (auto& row : rows) {
        // The entry is built before the row is moved into results_.
        ui::PhraseListEntry entry = EntryOf(row);
        const auto index = results_.Add(generation, std::move(row));
        // All rows of one batch share a generation, so once one is refused the rest would be too.
        if (!index) {
            break;
        }
        placed.emplace_back(*index, std::move(entry));
    }
    if (placed.empty()) {
        return;
    }
    view_.InsertRows(placed);
    // Inserting may move the selection, either to the new top row or one place down, so it is set
    // again; Add has always set a selection by this point.
    view_.SelectRow(*results_.Selected());
    ShowState();
}

void PhraseListPane::ListingEnded(std::uint64_t generation, const PhraseListResult& result) {
    // End ignores another generation's end, and also the end of a listing the reader already
    // stopped.
    if (results_.End(generation, result.stopped)) {
        ShowState();
    }
}

void PhraseListPane::ShowState() {
    view_.SetCountText(results_.CountText());
    view_.SetStopEnabled(results_.Running());
}

} // namespace vellumark::search
