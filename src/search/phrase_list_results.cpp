/*
 * Keeps the rows of the listing on show and the selection, and works out where the list's window
 * first goes. Start and Clear each begin a new generation. Add and End accept only the current
 * generation while the state is Running, so a listing that was replaced, cleared or stopped by the
 * reader no longer changes anything. Add puts each row at its ranked place and keeps the selection
 * on the top row until Select records a pick by the reader. CountText turns the state and the row
 * count into the line under the list.
 */
#include "search/phrase_list_results.h"

#include <algorithm>
#include <utility>

namespace vellumark::search {
namespace {

std::string Pages(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " page" : " pages");
}

} // namespace

ScreenPoint PhraseListPlace(const ui::ScreenArea& mainWindow, const ui::ScreenArea& workArea, int width,
                            int height) {
    const int workRight = workArea.left + workArea.width;
    const int workBottom = workArea.top + workArea.height;
    const int mainRight = mainWindow.left + mainWindow.width;
    int left = 0;
    // Tries the right of the main window first, then its left, else the work area's right edge:
    // with a work area of 0 to 1920, a main window from 100 to 1500 and a width of 500, neither
    // side fits, so left = max(0, 1420) = 1420.
    if (mainRight + width <= workRight) {
        left = mainRight;
    } else if (mainWindow.left - width >= workArea.left) {
        left = mainWindow.left - width;
    } else {
        left = std::max(workArea.left, workRight - width);
    }
    // Clamps the main window's top into the range from workArea.top to workBottom - height; when
    // the window is taller than the work area, the work area's top wins.
    const int top = std::max(workArea.top, std::min(mainWindow.top, workBottom - height));
    return {left, top};
}

std::uint64_t PhraseListResults::Start(std::string phrase) {
    // Clear advances the generation, so the number returned is a new one.
    Clear();
    phrase_ = std::move(phrase);
    state_ = State::Running;
    return generation_;
}

void PhraseListResults::Clear() {
    // A new generation even without a listing: whatever the old one still sends is dropped.
    ++generation_;
    state_ = State::Empty;
    phrase_.clear();
    rows_.clear();
    selected_.reset();
    readerPicked_ = false;
}

std::optional<std::size_t> PhraseListResults::Add(std::uint64_t generation, PhraseListRow row) {
    if (generation != generation_ || state_ != State::Running) {
        return std::nullopt;
    }
    // upper_bound puts a new row after every row that ranks equal to it.
    const auto place = std::upper_bound(rows_.begin(), rows_.end(), row, RanksBefore);
    const auto index = static_cast<std::size_t>(place - rows_.begin());
    rows_.insert(place, std::move(row));
    // Until the reader picks, the selection is reset to 0, the current top row; a picked row
    // shifts down when a row lands at or above it: selected 3, a row inserted at 2, selected
    // becomes 4.
    if (!selected_ || !readerPicked_) {
        selected_ = 0;
    } else if (index <= *selected_) {
        ++*selected_;
    }
    return index;
}

bool PhraseListResults::End(std::uint64_t generation, bool stopped) {
    if (generation != generation_ || state_ != State::Running) {
        return false;
    }
    state_ = stopped ? State::Stopped : State::Finished;
    return true;
}

bool PhraseListResults::Stop() {
    if (state_ != State::Running) {
        return false;
    }
    state_ = State::Stopped;
    return true;
}

void PhraseListResults::Select(std::size_t index) {
    // An index past the rows is ignored and leaves the selection as it was.
    if (index < rows_.size()) {
        selected_ = index;
        readerPicked_ = true;
    }
}

const PhraseListRow* PhraseListResults::SelectedRow() const {
    return selected_ ? &rows_[*selected_] : nullptr;
}

std::string PhraseListResults::CountText() const {
    const std::size_t count = rows_.size();
    switch (state_) {
    case State::Empty:
        return "";
    case State::Running:
        return "Searching... " + Pages(count) + " found so far";
    case State::Stopped:
        return "Stopped: " + Pages(count) + " found";
    case State::Finished:
        break;
    }
    // A finished listing with no rows.
    if (count == 0) {
        return "No page holds this phrase";
    }
    return Pages(count) + (count == 1 ? " holds" : " hold") + " this phrase";
}

} // namespace vellumark::search
