#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellumark::app {

// A page as the reader's records hold it: a path relative to the book's extraction folder for a
// page of the book (that folder is new in every run), or the full path of a file from elsewhere.
struct Bookmark {
    std::string title;
    std::string address;
    bool operator==(const Bookmark&) const = default;
};

// The page the reader was reading when the book was last left, and how far down it was scrolled
// (in the page's own pixels, whatever the zoom).
struct LastPlace {
    std::string address;
    long scrollTop = 0;
    bool operator==(const LastPlace&) const = default;
};

// What the reader keeps of one book between runs, besides its zoom.
struct ReadingRecord {
    std::optional<LastPlace> last;
    std::vector<Bookmark> bookmarks;
    bool operator==(const ReadingRecord&) const = default;
};

// The file holds one record a line, its fields apart by tabs, text escaped so that no field
// holds a tab or a line end:
//   last <TAB> scroll top <TAB> address
//   mark <TAB> address <TAB> title
// A line that does not read as one of these (a damaged file, a later version's line) is passed
// over; the others still count.
ReadingRecord ParseReadingRecord(const std::string& bytes);
std::string FormatReadingRecord(const ReadingRecord& record);

// A record file larger than this is not one the viewer wrote (thousands of bookmarks fit): it
// counts as none, so a huge file planted or grown there never costs the start-up its memory.
inline constexpr std::size_t MaxReadingRecordBytes = 1024 * 1024;

// The book's record in the reader's state folder (see BookPlaceIdentity); empty when there is
// none or it cannot be read (see support::ReadStateFile).
ReadingRecord LoadReadingRecord(const std::string& stateFolder, const std::string& identity);
// Replaces the book's record in one step. Raises IoError naming the file or folder that failed.
void SaveReadingRecord(const std::string& stateFolder, const std::string& identity,
                       const ReadingRecord& record);

} // namespace vellumark::app
