// What the list of pages holding a phrase may show of a page that asks for a password: its title
// (as the page shows it unanswered) and a mark, never its text or its comment.

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "search/listed_page.h"
#include "search/phrase_list.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::search {
namespace {

using testing::TempFolder;

// Keeps every row the listing reports, in the order it reports them.
class Rows : public PhraseListSink {
public:
    void RowFound(const PhraseListRow& row) override { rows.push_back(row); }
    std::vector<PhraseListRow> rows;
};

// Builds a page as stored encrypted: the plain marker line, then each given line passed through
// ScrambleValue, every line ending in CRLF.
std::string Encrypted(const std::vector<std::string>& plainLines) {
    std::string bytes = std::string(protect::EncryptedPageMarker) + "\r\n";
    for (const auto& line : plainLines) {
        bytes += protect::ScrambleValue(line) + "\r\n";
    }
    return bytes;
}

// One page to list: the file name, its bytes, the phrase searched, and what the single row should
// show; an empty title means no row at all.
struct ListedCase {
    const char* what;
    std::string name;
    std::string bytes;
    std::string phrase;
    std::string title;
    bool asksPassword;
    std::string snippet; // the row's text (empty for a page that asks)
};

TEST(ListedPage, APageThatAsksForAPasswordShowsItsTitleAlone) {
    // The cases with an empty title search for words that lie only after the comment, or for the
    // password inside it. The long case puts the comment over 100000 bytes past the title, and the
    // first-line case shows that a comment on a page's first line does not make the page ask.
    const std::vector<ListedCase> cases = {
        {"the text after the comment", "locked.html",
         "<html><head><title>Locked</title></head>\r\n<!-- PASSWORD=\"pw\" -->\r\n<p>the harbour "
         "code</p>\r\n",
         "Locked", "Locked", true, ""},
        {"the text after the comment is not searched either", "locked.html",
         "<html><head><title>Locked</title></head>\r\n<!-- PASSWORD=\"pw\" -->\r\n<p>the harbour "
         "code</p>\r\n",
         "harbour code", "", false, ""},
        {"a title after the comment is hidden too", "late.html",
         "<html>\r\n<!-- PASSWORD=\"pw\" -->\r\n<title>Secret title</title><p>harbour code</p>\r\n",
         "late.html", "late.html", true, ""},
        {"the comment itself, which holds the password, in a text page", "notes.txt",
         "Notes\r\n<!-- PASSWORD=\"txtpw\" -->\r\nharbour code\r\n", "txtpw", "", false, ""},
        {"text before the comment still marks the whole page", "early.html",
         "<title>Early</title>\r\nharbour code before\r\n<!-- password=\"pw\" PAGE=\"e\" -->\r\nafter\r\n",
         "harbour code", "Early", true, ""},
        {"a comment far beyond the title's head", "long.html",
         "<title>Long</title>\r\nharbour code\r\n" + std::string(100000, 'x') +
             "\r\n<!--PASSWORD=\"pw\"-->\r\n",
         "harbour code", "Long", true, ""},
        {"an encrypted page whose comment shows only unscrambled", "enc.html",
         Encrypted({"<title>Enc</title>", "<!-- PASSWORD=\"pw\" -->", "harbour code"}), "Enc", "Enc", true,
         ""},
        {"a comment on the first line is no password comment: the page shows it unasked", "first.html",
         "<!-- PASSWORD=\"pw\" --> harbour code\r\n", "harbour code", "first.html", false, "harbour code"},
        {"a page without a comment shows its text", "open.html",
         "<title>Open</title>\r\n<p>the harbour code</p>\r\n", "harbour code", "Open", false,
         "the harbour code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Rows rows;
        // Each case lists a single file in a fresh folder, so at most one row can come back.
        ListPagesHolding({folder.Write(c.name, c.bytes)}, c.phrase, rows);
        if (c.title.empty()) {
            // Nothing the page shows unanswered holds the phrase: it is not listed at all.
            EXPECT_TRUE(rows.rows.empty());
            continue;
        }
        ASSERT_EQ(rows.rows.size(), 1u);
        const PhraseListRow& row = rows.rows[0];
        EXPECT_EQ(row.finding.title, c.title);
        EXPECT_EQ(row.finding.asksPassword, c.asksPassword);
        EXPECT_EQ(row.finding.snippet.text, c.snippet);
    }
}

// The same rule read from stored bytes fed in pieces of any size, as the book tool feeds them.
TEST(ListedPage, AnyPieceSizeGivesTheSameListing) {
    const std::string page =
        "<title>Locked</title>\r\nopen text\r\n<!-- PASSWORD=\"pw\" -->\r\n<title>x</title>\r\n";
    // Pieces of 1, 3, 7 and 64 bytes split the comment and the titles at different places.
    for (const std::size_t piece : {1u, 3u, 7u, 64u}) {
        SCOPED_TRACE(piece);
        protect::UnansweredPage unanswered(1024);
        // Feeds piece by piece and stops early once Feed returns false; the loop has no body.
        for (std::size_t at = 0; at < page.size() && unanswered.Feed(page.substr(at, piece)); at += piece) {
        }
        // Finish follows the last piece fed, whether or not the loop stopped early.
        unanswered.Finish();
        EXPECT_TRUE(unanswered.AsksPassword());
        // The shown text ends before the comment line, so the later title x is not part of it.
        EXPECT_EQ(unanswered.ShownText(), "<title>Locked</title>\r\nopen text\r\n");
        const ListedPage listed = ListPage("book/locked.html", page, unanswered, false);
        // The title comes from the shown text, not from the second title after the comment.
        EXPECT_EQ(listed.title, "Locked");
        EXPECT_TRUE(listed.asksPassword);
    }
}

} // namespace
} // namespace vellumark::search
