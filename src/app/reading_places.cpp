/*
 * Keeps one book's reading places: the visits of this run in memory, and a ReadingRecord of the
 * last place and bookmarks, which Open loads and each change saves whole. Pages arrive as full
 * paths and are stored as addresses through AddressOf, and PathOf turns them back, refusing any
 * address with a ".." step. Open must come first, since every other method reads the root, flag
 * and record it sets. Automatic saves swallow failures; saves the reader asked for rethrow the
 * first failure.
 */
#include "app/reading_places.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace vellumark::app {
namespace {

// A run of a long session keeps the latest visits; older ones drop off the end of the list.
constexpr std::size_t kMaxVisits = 1000;

// True when any '/'-separated step is exactly "..": in "a/../b" the step from 2 to 4 matches,
// while "..x" does not. start runs up to size() inclusive, so the step after the final slash is
// tested too.
bool LeavesTheFolder(const std::string& relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, slash - start, "..") == 0 && slash - start == 2) {
            return true;
        }
        start = slash + 1;
    }
    return false;
}

} // namespace

void ReadingPlaces::Open(const std::string& stateFolder, const std::string& identity,
                         const std::string& bookRoot, bool keepLastPlace) {
    stateFolder_ = stateFolder;
    identity_ = identity;
    bookRoot_ = bookRoot;
    keepLastPlace_ = keepLastPlace;
    record_ = LoadReadingRecord(stateFolder, identity);
}

std::optional<ReadingPlaces::Place> ReadingPlaces::PlaceToReopen() const {
    // A recorded full path (starting with '/') is never reopened, only pages of the book. The
    // address is not empty here: parsing and PageShown both drop empty ones.
    if (!keepLastPlace_ || !record_.last || record_.last->address.front() == '/') {
        return std::nullopt;
    }
    const std::string path = PathOf(record_.last->address);
    if (path.empty()) {
        return std::nullopt;
    }
    return Place{path, record_.last->scrollTop};
}

void ReadingPlaces::PageShown(const std::string& path, const std::string& title) {
    // A visit is added unless it repeats the latest row; at kMaxVisits the oldest goes first, so
    // the list never exceeds 1000.
    if (visits_.empty() || visits_.back().path != path) {
        if (visits_.size() == kMaxVisits) {
            visits_.erase(visits_.begin());
        }
        visits_.push_back({title, path});
    } else {
        visits_.back().title = title; // the same page again (a reload): one row
    }
    const std::string address = AddressOf(path);
    // Only a page inside bookRoot_ becomes the last place: AddressOf gives it a relative address,
    // while a full path from elsewhere or an empty address is skipped.
    if (!keepLastPlace_ || bookRoot_.empty() || address.empty() || address.front() == '/') {
        return;
    }
    if (record_.last && record_.last->address == address) {
        return; // a reload keeps its place
    }
    // A newly shown page starts at scroll top 0; PageScrolled records its place afterwards.
    record_.last = LastPlace{address, 0};
    SaveQuietly();
}

void ReadingPlaces::PageScrolled(const std::string& path, long top) {
    // Only the recorded page is updated, and only when its top changed, so repeated scroll reports
    // at one place write nothing; negative tops are ignored.
    if (!keepLastPlace_ || !record_.last || PathOf(record_.last->address) != path || top < 0 ||
        record_.last->scrollTop == top) {
        return;
    }
    record_.last->scrollTop = top;
    SaveQuietly();
}

std::vector<ui::PageRow> ReadingPlaces::VisitedRows() const {
    std::vector<ui::PageRow> rows;
    // Walks visits_ backwards so row 0 is the latest; VisitedPath undoes the same reversal, e.g.
    // with three visits row 0 is visits_[2].
    for (auto visit = visits_.rbegin(); visit != visits_.rend(); ++visit) {
        rows.push_back({visit->title, AddressOf(visit->path)});
    }
    return rows;
}

std::string ReadingPlaces::VisitedPath(std::size_t row) const {
    return row < visits_.size() ? visits_[visits_.size() - 1 - row].path : std::string();
}

void ReadingPlaces::AddBookmark(const std::string& path, const std::string& title) {
    const std::string address = AddressOf(path);
    if (address.empty()) {
        return;
    }
    // Bookmarks are keyed by address: marking a page again renames its row instead of adding a
    // second one.
    const auto marked = std::find_if(record_.bookmarks.begin(), record_.bookmarks.end(),
                                     [&](const Bookmark& mark) { return mark.address == address; });
    if (marked != record_.bookmarks.end()) {
        marked->title = title;
    } else {
        record_.bookmarks.push_back({title, address});
    }
    SaveAsked();
}

std::vector<ui::PageRow> ReadingPlaces::BookmarkRows() const {
    std::vector<ui::PageRow> rows;
    for (const auto& mark : record_.bookmarks) {
        rows.push_back({mark.title, mark.address});
    }
    return rows;
}

std::string ReadingPlaces::BookmarkPath(std::size_t row) const {
    return row < record_.bookmarks.size() ? PathOf(record_.bookmarks[row].address) : std::string();
}

void ReadingPlaces::RemoveBookmarks(const std::vector<std::size_t>& rows) {
    // The set drops duplicate rows and makes their order irrelevant; rows past the end match
    // nothing.
    const std::set<std::size_t> gone(rows.begin(), rows.end());
    std::vector<Bookmark> kept;
    for (std::size_t row = 0; row < record_.bookmarks.size(); ++row) {
        if (gone.count(row) == 0) {
            kept.push_back(record_.bookmarks[row]);
        }
    }
    // Nothing was removed, so nothing is saved.
    if (kept.size() == record_.bookmarks.size()) {
        return;
    }
    record_.bookmarks = std::move(kept);
    SaveAsked();
}

std::string ReadingPlaces::AddressOf(const std::string& path) const {
    // A path strictly longer than bookRoot_ and starting with it becomes relative: with root
    // "/tmp/v/", "/tmp/v/a/b.htm" is kept as "a/b.htm". Other full paths stay whole; anything else
    // gets no address.
    if (!bookRoot_.empty() && path.size() > bookRoot_.size() && path.starts_with(bookRoot_)) {
        return path.substr(bookRoot_.size());
    }
    return path.starts_with('/') ? path : std::string();
}

std::string ReadingPlaces::PathOf(const std::string& address) const {
    if (address.empty() || LeavesTheFolder(address)) {
        return {};
    }
    if (address.front() == '/') {
        return address;
    }
    // A relative address means nothing without a book root.
    return bookRoot_.empty() ? std::string() : bookRoot_ + address;
}

void ReadingPlaces::SaveQuietly() {
    // Only std::exception is caught; the change stays in record_ and is written again with the
    // next save.
    try {
        SaveReadingRecord(stateFolder_, identity_, record_);
    } catch (const std::exception&) {
        // Kept for this run; the next page tries again.
    }
}

void ReadingPlaces::SaveAsked() {
    try {
        SaveReadingRecord(stateFolder_, identity_, record_);
    } catch (...) {
        // std::exchange sets saveFailed_ and returns its old value, so only the first failure
        // reaches the caller; later ones are swallowed.
        if (!std::exchange(saveFailed_, true)) {
            throw;
        }
    }
}

} // namespace vellumark::app
