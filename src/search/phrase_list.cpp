/*
 * Finds which pages of an extracted book hold a phrase and builds one row for each page that
 * matches. PhraseLister takes the file list one name at a time. Add reads each page into a reused
 * buffer, and FindInPage reads the page's text the way the reader does, folds it and counts
 * matches in the title and the text. Each matching page becomes a row handed to the sink at once,
 * tagged with its place in the list. RanksBefore gives the order the rows are shown in, and Finish
 * reports how many rows went out and whether a stop cut the run short.
 */
#include "search/phrase_list.h"

#include "protect/page_decrypt.h"
#include "search/reader_text.h"
#include "support/files.h"
#include "support/io_error.h"
#include "support/paths.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <tuple>
#include <utility>

namespace vellumark::search {
namespace {

// Reads at most kLargestSearchedPage bytes of a file into `bytes`; false when it cannot be read
// (missing, a folder, unreadable): such a page holds nothing.
bool ReadPage(const std::string& path, std::string& bytes) {
    // An IoError at any point, even partway through the file, discards what was read: the function
    // returns false and the page is skipped.
    try {
        support::FileReader reader(path);
        // SizeHint only sizes the first buffer; the loop keeps reading until Read returns 0, so a
        // file longer or shorter than the hint is still read up to the cap.
        bytes.resize(std::min(reader.SizeHint(), kLargestSearchedPage));
        std::size_t filled = 0;
        while (true) {
            if (filled == bytes.size()) {
                if (filled >= kLargestSearchedPage) {
                    break;
                }
                // Grows 64 KiB at a time and never past kLargestSearchedPage; with a hint of 0,
                // for example, the buffer goes 0, 65536, 131072 and so on while data keeps coming.
                bytes.resize(std::min(kLargestSearchedPage, filled + (std::size_t{64} << 10)));
            }
            const std::size_t got = reader.Read(bytes.data() + filled, bytes.size() - filled);
            if (got == 0) {
                break;
            }
            filled += got;
        }
        // Trims to the bytes actually read, so a hint larger than the file leaves no unused zero
        // bytes behind.
        bytes.resize(filled);
        return true;
    } catch (const support::IoError&) {
        return false;
    }
}

} // namespace

std::optional<PageFinding> FindInPage(std::string_view path, std::string_view page,
                                      std::string_view matchForm, bool html) {
    // An empty match form lists no page.
    if (matchForm.empty()) {
        return std::nullopt;
    }
    // A page with a password comment shows nothing past it until the password is given, and the
    // comment holds the password: only what it shows unanswered is read.
    protect::UnansweredPage unanswered(kShownBeforePassword);
    if (unanswered.Feed(page)) {
        unanswered.Finish();
    }
    const bool asksPassword = unanswered.AsksPassword();
    const ReaderText text =
        ReadPageText(asksPassword ? std::string_view(unanswered.ShownText()) : page, html);
    PageFinding finding;
    // Only an HTML page's <title> is passed on; a text page passes an empty title, so RowTitle
    // falls back to the file name.
    finding.title = RowTitle(path, html ? text.title : std::string());
    // The title is folded the same way as the text, so both ignore the same differences.
    finding.titleHolds = FindOccurrences(FoldForMatch(finding.title), matchForm).count > 0;
    const std::string folded = FoldForMatch(text.text);
    const Occurrences all = FindOccurrences(folded, matchForm);
    // A page counts when either its title or its text holds the phrase; a match in the title alone
    // still gives a row, with zero occurrences and an empty snippet.
    if (all.count == 0 && !finding.titleHolds) {
        return std::nullopt;
    }
    finding.occurrences = all.count;
    finding.asksPassword = asksPassword;
    // A password page gets no snippet, so the list never shows its text.
    if (all.count > 0 && !asksPassword) {
        // The snippet shows the first match in the main text, where the page marks one.
        const std::size_t mainFolded =
            FoldForMatch(std::string_view(text.text).substr(0, text.mainStart)).size();
        const Occurrences inMain = FindOccurrences(std::string_view(folded).substr(mainFolded), matchForm);
        // Prefers the first match at or after the main text's start; when there is none, it uses
        // the first match anywhere, and the snippet's context may then begin at 0.
        const std::size_t foldedStart = inMain.count > 0 ? mainFolded + inMain.first : all.first;
        // Folded offsets are mapped back to byte offsets in the unfolded text; the two ends are
        // mapped separately because a folded match can cover a different number of original bytes.
        const std::size_t start = OffsetBeforeFolding(text.text, foldedStart);
        const std::size_t end = OffsetBeforeFolding(text.text, foldedStart + matchForm.size());
        finding.snippet = SnippetAround(text.text, start, end - start, inMain.count > 0 ? text.mainStart : 0);
    }
    return finding;
}

bool RanksBefore(const PhraseListRow& a, const PhraseListRow& b) {
    const auto key = [](const PhraseListRow& row) {
        // Tuples compare in order and false sorts before true, so !html puts HTML pages first and
        // !titleHolds puts title matches first; ~occurrences makes a larger count the smaller key
        // (5 ranks before 2), and order breaks ties by place in the list.
        return std::make_tuple(!row.html, !row.finding.titleHolds, ~row.finding.occurrences, row.order);
    };
    return key(a) < key(b);
}

bool IsHtmlPage(std::string_view path) {
    // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return support::AsciiLower(name).find(".htm") != std::string::npos;
}

std::optional<std::string> CodePageForm(const std::string& phrase) {
    auto form = support::Utf8ToWindows1252(phrase);
    // Returns nothing when the conversion fails and when the code-page bytes equal the UTF-8 ones,
    // as they do for plain ASCII.
    if (form && *form == phrase) {
        return std::nullopt;
    }
    return form;
}

PhraseLister::PhraseLister(std::string_view phrase, PhraseListSink& sink, std::stop_token stop,
                           std::string bookFolder)
    : matchForm_(MatchForm(phrase)), sink_(sink), stop_(std::move(stop)), bookFolder_(std::move(bookFolder)) {
}

void PhraseLister::Add(const std::string& path) {
    // The counter advances for every name, even skipped ones, so a row's order is its index in the
    // whole extracted-file list.
    const std::size_t order = order_++;
    if (stop_.stop_requested()) {
        result_.stopped = true;
        return;
    }
    // An empty match form, a name that is not a page address and an unreadable file all give no
    // row.
    if (matchForm_.empty() || !support::IsPageAddress(path) || !ReadPage(path, buffer_)) {
        return;
    }
    const bool html = IsHtmlPage(path);
    auto finding = FindInPage(path, buffer_, matchForm_, html);
    if (!finding) {
        return;
    }
    PhraseListRow row;
    row.path = path;
    // The book folder is cut off only when the path starts with it; otherwise the full path
    // stands.
    row.bookPath =
        !bookFolder_.empty() && path.starts_with(bookFolder_) ? path.substr(bookFolder_.size()) : path;
    row.finding = std::move(*finding);
    row.html = html;
    row.order = order;
    sink_.RowFound(row);
    ++result_.pages;
}

PhraseListResult PhraseLister::Finish() {
    // A file cut short by a stop counts as not matching, so a stop at any time leaves the list
    // incomplete.
    result_.stopped = result_.stopped || stop_.stop_requested();
    return result_;
}

PhraseListResult ListPagesHolding(const std::vector<std::string>& extractedFileList, std::string_view phrase,
                                  PhraseListSink& sink, const std::stop_token& stop,
                                  const std::string& bookFolder) {
    PhraseLister lister(phrase, sink, stop, bookFolder);
    for (const auto& path : extractedFileList) {
        lister.Add(path);
    }
    return lister.Finish();
}

} // namespace vellumark::search
