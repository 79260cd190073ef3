#include "search/phrase_list_pane.h"

#include "search/listed_page.h"

#include <utility>

namespace vellumark::search {
namespace {

ui::PhraseListEntry EntryOf(const PhraseListRow& row) {
    if (row.asksPassword) {
        return {row.title, std::string(kAsksPasswordNote), 0, 0, true};
    }
    return {row.title, row.snippet.text, row.snippet.markStart, row.snippet.markLength, false};
}

} // namespace

PhraseListPane::PhraseListPane(ui::PhraseListView& view, ui::InterfaceThread& interfaceThread,
                               browser_control::BrowserControl& browser,
                               const std::vector<std::string>& extractedFileList)
    : view_(view), browser_(browser), extractedFileList_(extractedFileList), worker_(interfaceThread, *this) {
}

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

void PhraseListPane::PhraseEntered() {
    const std::string phrase = view_.PhraseText();
    if (phrase.empty()) {
        worker_.RequestStop();
        results_.Clear();
        view_.ClearRows();
        ShowState();
        return;
    }
    using State = PhraseListResults::State;
    const bool stoppedEmpty = results_.CurrentState() == State::Stopped && results_.Rows().empty();
    if (phrase == results_.Phrase() && results_.CurrentState() != State::Empty && !stoppedEmpty) {
        if (const auto selected = results_.Selected()) {
            RowOpened(*selected);
        }
        return;
    }
    StartListing(phrase);
}

void PhraseListPane::StartListing(const std::string& phrase) {
    const std::uint64_t generation = results_.Start(phrase);
    view_.ClearRows();
    ShowState();
    // The list is taken as it stands now; the listing's thread never sees it change.
    worker_.Start(generation, phrase, extractedFileList_);
}

void PhraseListPane::RowSelected(std::size_t index) {
    results_.Select(index);
}

void PhraseListPane::RowOpened(std::size_t index) {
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
    if (results_.Stop()) {
        worker_.RequestStop();
        ShowState();
    }
}

void PhraseListPane::WindowClosed() {
    StopClicked();
}

void PhraseListPane::Shutdown() {
    results_.Stop();
    worker_.StopAndWait();
}

void PhraseListPane::RowsArrived(std::uint64_t generation, std::vector<PhraseListRow> rows) {
    const bool first = results_.Rows().empty();
    std::vector<ui::PhraseListEntry> entries;
    entries.reserve(rows.size());
    for (auto& row : rows) {
        ui::PhraseListEntry entry = EntryOf(row);
        if (!results_.Add(generation, std::move(row))) {
            break;
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        return;
    }
    view_.AppendRows(entries);
    if (first) {
        view_.SelectRow(0);
    }
    ShowState();
}

void PhraseListPane::ListingEnded(std::uint64_t generation, const PhraseListResult& result) {
    if (results_.End(generation, result.stopped)) {
        ShowState();
    }
}

void PhraseListPane::ShowState() {
    view_.SetCountText(results_.CountText());
    view_.SetStopEnabled(results_.Running());
}

} // namespace vellumark::search
