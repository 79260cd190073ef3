#pragma once

#include "archive/entry_scan.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::search {

// One page of a book that holds the phrase.
struct BookPageMatch {
    std::string item; // below the extraction folder
    std::string title;
    bool asksPassword = false; // the page holds a password comment: its text is not shown
};

struct BookSearchResult {
    // In the list's order (RanksBefore).
    std::vector<BookPageMatch> pages;
    // What reading the book met (damage, a broken walk): the caller decides what it means.
    archive::ScanResult scan;
};

// The pages of a book that hold `phrase`, by the rules of the list of pages the viewer shows after
// extracting it (the same pages, the same titles, the same order), found without
// writing the book out: each page is searched as it is decoded, on `workers` threads. Where the book holds
// one name twice the later entry is the page, as on disk, listed once at its first place.
BookSearchResult SearchBookPages(const archive::ExtractionState& state, std::string_view phrase,
                                 bool searchSignatureInOtherFile, unsigned workers);

} // namespace vellumark::search
