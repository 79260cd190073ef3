#pragma once

#include "search/phrase_list.h"
#include "ui/main_window_view.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::search {

// The texts of the window that lists the pages holding a phrase.
inline constexpr const char* kPhraseListCaption = "Pages Holding a Phrase";
inline constexpr const char* kPhraseListPrompt = "Phrase:";
inline constexpr const char* kPhraseListStopCaption = "Stop";
// How long the phrase box waits after the last key before it lists the pages of what is typed.
inline constexpr std::chrono::milliseconds kTypingPause{250};

// Where the list's window first goes (outer top-left corner): beside the main window where the
// work area has room for it, so the page and the phrase marked on it stay in sight; otherwise over
// the main window's right part, at the work area's right edge. Level with the main window's top,
// inside the work area.
struct ScreenPoint {
    int left = 0, top = 0;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint PhraseListPlace(const ui::ScreenArea& mainWindow, const ui::ScreenArea& workArea, int width,
                            int height);

// What the list of pages holding a phrase holds: the rows of the listing shown now in the list's
// order (RanksBefore), which row is selected, and whether the listing still runs. Each listing
// gets a generation number of its own; rows and ends that arrive for any other generation belong
// to a listing that was replaced or stopped and are dropped. Until the reader picks a row the
// selection stays on the top row, whichever row comes to the top; a row the reader picked stays
// selected as rows come in above it.
class PhraseListResults {
public:
    enum class State { Empty, Running, Finished, Stopped };

    // Forgets the rows and starts a listing of `phrase`; returns its generation.
    std::uint64_t Start(std::string phrase);
    // Forgets the rows without a listing (an empty phrase).
    void Clear();
    // A row of listing `generation`: where it goes in the list, or nothing when it is dropped
    // (another listing's).
    std::optional<std::size_t> Add(std::uint64_t generation, PhraseListRow row);
    // The listing `generation` ended (`stopped`: cut short). false: another listing's end.
    bool End(std::uint64_t generation, bool stopped);
    // The reader stops the running listing: its rows stay, what arrives for it later is dropped.
    // false: none was running.
    bool Stop();

    // The reader picks a row.
    void Select(std::size_t index);

    State CurrentState() const { return state_; }
    bool Running() const { return state_ == State::Running; }
    std::uint64_t Generation() const { return generation_; }
    // The phrase of the listing shown (empty: none).
    const std::string& Phrase() const { return phrase_; }
    const std::vector<PhraseListRow>& Rows() const { return rows_; }
    std::optional<std::size_t> Selected() const { return selected_; }
    // The row the reader would open now: the selected one.
    const PhraseListRow* SelectedRow() const;
    // The line under the list: how many pages, and whether the listing is still going.
    std::string CountText() const;

private:
    State state_ = State::Empty;
    std::uint64_t generation_ = 0;
    std::string phrase_;
    std::vector<PhraseListRow> rows_;
    std::optional<std::size_t> selected_;
    bool readerPicked_ = false;
};

} // namespace vellumark::search
