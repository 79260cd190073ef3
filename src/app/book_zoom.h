#pragma once

#include <optional>
#include <string>

namespace vellumark::app {

// The zoom the reader chose for a book, kept between runs in the reader's state folder (never in
// the book or its private folder), one small file per book.
//
// A book is known by its file: the full path of the book file with its size and modification time.
// The viewer reads the book's archive through its local headers only, and one stat of the file
// costs nothing at start-up; the price is that a book moved, copied or rebuilt is a new book and
// opens at 100% again, while a different book later put in the same place never inherits the
// zoom of the one before.
//
// Empty when the file cannot be read (no zoom is kept then).
std::string BookIdentity(const std::string& bookFile);

// A book known by its place alone: the full path of the book file. What the reader keeps while
// reading (the last page, the bookmarks) outlives a new edition of the book put in its place; a
// page the new edition lacks is simply not found. Empty when the file cannot be found.
std::string BookPlaceIdentity(const std::string& bookFile);

// The zoom kept for the book, when one is and it is a step of the zoom ladder. A missing,
// unreadable or damaged file, or a symbolic link in its place, counts as none.
std::optional<int> LoadBookZoom(const std::string& stateFolder, const std::string& identity);

// Keeps `percent` for the book: the folder is made for the user alone when missing and the file
// (readable by the user alone) is replaced in one step, never written through a link. Raises
// IoError naming the file or folder that failed.
void SaveBookZoom(const std::string& stateFolder, const std::string& identity, int percent);

} // namespace vellumark::app
