#pragma once

#include "search/page_text.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::search {

// One page that holds the phrase.
struct PhraseListRow {
    std::string path; // as the extracted-file list names it
    std::string title;
    Snippet snippet; // the text around the first match, the match marked
    bool html = false;
    // The page asks for a password: listed by its title alone, its snippet empty (see ListPage).
    bool asksPassword = false;
};

// Receives the rows of one listing as they are found, on the thread that runs the listing.
class PhraseListSink {
public:
    virtual ~PhraseListSink() = default;
    virtual void RowFound(const PhraseListRow& row) = 0;
};

struct PhraseListResult {
    std::size_t pages = 0; // rows delivered
    bool stopped = false;  // the listing ended early because a stop was asked for
};

// True when a name counts as an HTML page in the list's order: its file name holds ".htm" in
// any letter case. Other pages (".txt" anywhere, or ".htm" only in a folder name) come after.
bool IsHtmlPage(std::string_view path);

// The phrase's Windows-1252 bytes when they differ from its UTF-8 ones: a page written on Windows
// holds a letter such as "é" as one code-page byte, so the search dialog and the list look for
// this form too.
std::optional<std::string> CodePageForm(const std::string& phrase);

// Lists the pages that hold a phrase, by the search dialog's rules: the pages are the names with
// ".htm" or ".txt" anywhere (any letter case), each file is tested as stored on disk, and a page
// matches where the dialog's find would stop on it (the phrase's bytes, letters of either case
// alike, or else its Windows-1252 form, the page's text then read in that code page). An encrypted page is
// searched as stored, so its text never matches a phrase of printable characters. HTML pages are delivered as
// they are found; the other pages come after every HTML page, so they are held back until Finish(). Each
// group keeps the order in which the names were given (archive order). Runs on any one thread; `stop` is
// checked before each file and between the blocks of a large one.
class PhraseLister {
public:
    PhraseLister(std::string phrase, PhraseListSink& sink, std::stop_token stop = {});

    // The next name of the extracted-file list; its file must be complete.
    void Add(const std::string& path);
    // Delivers the pages held back; the listing's outcome.
    PhraseListResult Finish();

private:
    std::string phrase_;
    std::optional<std::string> codePagePhrase_;
    PhraseListSink& sink_;
    std::stop_token stop_;
    std::vector<PhraseListRow> heldBack_;
    PhraseListResult result_;
};

// Every page of `extractedFileList` that holds `phrase`, as PhraseLister finds them.
PhraseListResult ListPagesHolding(const std::vector<std::string>& extractedFileList, std::string_view phrase,
                                  PhraseListSink& sink, const std::stop_token& stop = {});

} // namespace vellumark::search
