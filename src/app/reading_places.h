#pragma once

#include "app/reading_record.h"
#include "ui/dialogs.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::app {

// What the reader keeps while reading one book: the page last read with its place and the
// bookmarks, kept between runs in the reader's state folder, and the pages visited in this run.
// Pages are handled as full paths; the records hold them as addresses (see Bookmark).
class ReadingPlaces {
public:
    // Reads the book's record. `bookRoot` is the extraction folder (ending with '/'). Without a
    // state folder or an identity nothing is kept between runs. `keepLastPlace` false (the book
    // says Resume=0): the page read last is neither reopened nor recorded.
    void Open(const std::string& stateFolder, const std::string& identity, const std::string& bookRoot,
              bool keepLastPlace);

    // The page of the book last read, as a full path, with how far it was scrolled; nothing when
    // there is none to reopen. Whether the book still holds the page is the caller's to check.
    struct Place {
        std::string path;
        long scrollTop = 0;
    };
    std::optional<Place> PlaceToReopen() const;

    // A main document has loaded / has come to rest after a scroll. A page of the book becomes
    // the page last read. Keeping it between runs fails silently (the reader asked for nothing).
    void PageShown(const std::string& path, const std::string& title);
    void PageScrolled(const std::string& path, long top);

    // The pages visited in this run, the latest first, and where each of them is.
    std::vector<ui::PageRow> VisitedRows() const;
    std::string VisitedPath(std::size_t row) const;

    // Marks the page (a page already marked gets the new title). The reader asked for it, so a
    // failure to keep it between runs raises IoError, the first time only; the bookmark holds for
    // this run either way.
    void AddBookmark(const std::string& path, const std::string& title);
    std::vector<ui::PageRow> BookmarkRows() const;
    // The bookmark's page as a full path; empty when its address is not one the viewer opens.
    std::string BookmarkPath(std::size_t row) const;
    // Removes the bookmarks at these rows of BookmarkRows() (any order); kept as AddBookmark.
    void RemoveBookmarks(const std::vector<std::size_t>& rows);

    // The address a page is kept under, and the full path of an address (empty for an address
    // that would leave the book: empty, or with a ".." step).
    std::string AddressOf(const std::string& path) const;
    std::string PathOf(const std::string& address) const;

private:
    void SaveQuietly();
    void SaveAsked();

    std::string stateFolder_;
    std::string identity_;
    std::string bookRoot_;
    bool keepLastPlace_ = true;
    ReadingRecord record_;
    bool saveFailed_ = false;
    struct Visit {
        std::string title;
        std::string path;
    };
    std::vector<Visit> visits_;
};

} // namespace vellumark::app
