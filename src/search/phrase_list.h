#pragma once

#include "search/page_text.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::search {

// What a page holds of a phrase, by its text as the reader reads it (reader_text.h).
struct PageFinding {
    std::string title;           // the row's title: the page's title, else its file name
    bool titleHolds = false;     // the phrase is in the page's title
    std::size_t occurrences = 0; // in the page's text
    Snippet snippet;             // around the first match in the main text; empty for a password page
    // The page holds a password comment: it is found by its title and the text before the comment
    // only, and shows no text.
    bool asksPassword = false;
};

// The finding when page `path` (its bytes `page`, as stored) holds `matchForm` (MatchForm of the
// phrase) in its title or its text; nothing otherwise. `html`: an HTML page (IsHtmlPage).
std::optional<PageFinding> FindInPage(std::string_view path, std::string_view page,
                                      std::string_view matchForm, bool html);

// How much of what a password page shows before its comment is read for its title and text.
inline constexpr std::size_t kShownBeforePassword = std::size_t{64} * 1024;

// One page that holds the phrase.
struct PhraseListRow {
    std::string path;     // as the extracted-file list names it
    std::string bookPath; // where it stands in the book: the path below the book's folder
    PageFinding finding;
    bool html = false;
    std::size_t order = 0; // its place in the extracted-file list
};

// The list's order: HTML pages before the other pages (sources, .txt); among them, pages whose
// title holds the phrase first, then the pages that hold it most often, then archive order.
bool RanksBefore(const PhraseListRow& a, const PhraseListRow& b);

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

// True when a name counts as an HTML page: its file name holds ".htm" in any letter case. Other
// pages (".txt" anywhere, or ".htm" only in a folder name) are read as plain text.
bool IsHtmlPage(std::string_view path);

// The phrase's Windows-1252 bytes when they differ from its UTF-8 ones: a page written on Windows
// holds a letter such as "é" as one code-page byte, so the search dialog looks for this form too.
std::optional<std::string> CodePageForm(const std::string& phrase);

// The largest page searched whole; of a larger file only this much is read.
inline constexpr std::size_t kLargestSearchedPage = std::size_t{256} << 20;

// Lists the pages that hold a phrase as the reader reads them: the pages are the names with ".htm"
// or ".txt" anywhere (any letter case), each file is read as stored on disk (an encrypted page's
// stored text never matches a phrase of printable characters), and a page matches where its title
// or its text (FindInPage) holds the phrase. Rows are delivered as they are found, in archive
// order; RanksBefore orders them. Runs on any one thread; `stop` is checked before each file.
class PhraseLister {
public:
    // `bookFolder`: the folder the book's files are in, ending with '/' (empty: paths are kept).
    PhraseLister(std::string_view phrase, PhraseListSink& sink, std::stop_token stop = {},
                 std::string bookFolder = {});

    // The next name of the extracted-file list; its file must be complete.
    void Add(const std::string& path);
    PhraseListResult Finish();

private:
    std::string matchForm_;
    PhraseListSink& sink_;
    std::stop_token stop_;
    std::string bookFolder_;
    std::string buffer_; // reused for every file
    std::size_t order_ = 0;
    PhraseListResult result_;
};

// Every page of `extractedFileList` that holds `phrase`, as PhraseLister finds them.
PhraseListResult ListPagesHolding(const std::vector<std::string>& extractedFileList, std::string_view phrase,
                                  PhraseListSink& sink, const std::stop_token& stop = {},
                                  const std::string& bookFolder = {});

} // namespace vellumark::search
