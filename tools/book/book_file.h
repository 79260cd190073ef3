#pragma once

#include "archive/extract.h"

#include <string>

namespace vellumark::book {

// The extraction state for inspecting BOOK as its own viewer would: BOOK (made absolute, since the
// extraction may change the current folder) is the file that carries the archive. Raises ToolError
// "cannot read BOOK: reason" for a missing or unreadable book, and "no book archive found in BOOK"
// when the viewer would find none in it.
archive::ExtractionState OpenBook(const std::string& book);

} // namespace vellumark::book
