/*
 * Checks the search reader's text pipeline. ReadPageText turns page bytes into the text, title and
 * main-text start that a reader sees. FoldForMatch and MatchForm bring page text and phrase into
 * one comparable form, and FindOccurrences counts the hits. Table-driven cases cover markup,
 * entities, typographic quotes, white space, hidden elements, plain-text pages and Windows-1252
 * pages. OffsetBeforeFolding maps a position in folded text back to the unfolded text, so a hit
 * found after folding can be placed in what ReadPageText returned.
 */
#include "search/reader_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::search {
namespace {

// A phrase against a small page: does the reader's text of the page hold it, and how often.
struct MatchCase {
    // Shown by SCOPED_TRACE when the case fails, so each row is told apart in the output.
    const char* what;
    std::string page;
    std::string phrase;
    // Expected count of hits; 0 means the phrase must not be found at all.
    std::size_t occurrences;
    // False reads the page as plain text, so tags and entities stay literal characters.
    bool html = true;
};

// Runs the same chain a search does: read the page, fold its text, bring the phrase to match form,
// count. The phrase goes through MatchForm, not FoldForMatch. The cases below expect it to compare
// regardless of letter case, to treat typographic quotes as plain ones and to collapse white-space
// runs: "list   comprehension" still counts once against "list comprehension".
std::size_t CountIn(const std::string& page, const std::string& phrase, bool html) {
    return FindOccurrences(FoldForMatch(ReadPageText(page, html).text), MatchForm(phrase)).count;
}

TEST(ReaderText, PhrasesMatchTheTextAsRead) {
    const std::vector<MatchCase> cases = {
        // Markup never splits a phrase.
        {"code markup inside the phrase",
         "<p>the <code class=\"xref\"><span class=\"pre\">print()</span></code> function</p>",
         "the print() function", 1},
        {"a tag inside a word", "<p>pr<b>int</b>ed</p>", "printed", 1},
        {"a link across the phrase", "<p>see <a href=\"x.html#list\">list\ncomprehension</a>s</p>",
         "list comprehensions", 1},
        {"attributes are no text", "<a title=\"list comprehension\" href=\"#\">other</a>",
         "list comprehension", 0},
        {"a quoted attribute may hold '>'", "<a title=\"a > b\">text</a>", "b\">text", 0},
        {"a paragraph ends a word", "<p>list</p><p>comprehension</p>", "listcomprehension", 0},
        {"a paragraph reads as a space", "<p>list</p><p>comprehension</p>", "list comprehension", 1},
        {"a line break reads as a space", "list<br>comprehension", "list comprehension", 1},
        {"a table cell ends a word", "<td>alpha</td><td>beta</td>", "alpha beta", 1},
        // Entities, typographic quotes, white space.
        {"a typographic apostrophe matches a plain one", "<p>don\xE2\x80\x99t</p>", "don't", 1},
        {"a numeric apostrophe", "<p>don&#39;t and don&#x27;t</p>", "don't", 2},
        {"a named right quote", "<p>don&rsquo;t</p>", "don't", 1},
        {"typographic double quotes", "<p>\xE2\x80\x9Cquoted\xE2\x80\x9D</p>", "\"quoted\"", 1},
        {"a typographic phrase finds the plain form", "<p>don't</p>", "don\xE2\x80\x99t", 1},
        {"&amp; reads as &", "<p>R&amp;D</p>", "R&D", 1},
        {"&lt; reads as <", "<p>a &lt;b&gt; c</p>", "a <b> c", 1},
        {"a no-break space is a space", "<p>100&nbsp;km and 100\xC2\xA0km</p>", "100 km", 2},
        {"runs of white space are one space", "<p>list \n\t  comprehension</p>", "list   comprehension", 1},
        {"letters of either case", "<p>LIST Comprehension</p>", "list comprehension", 1},
        {"an unknown entity stays as written", "<p>&bogus; x</p>", "&bogus; x", 1},
        {"a lone < or & is text", "<p>a < b & c</p>", "a < b & c", 1},
        // What the reader never sees.
        {"nothing inside a script", "<script>var lighthouse = 1;</script><p>x</p>", "lighthouse", 0},
        {"nothing inside a style", "<STYLE>.lighthouse{}</STYLE><p>x</p>", "lighthouse", 0},
        {"a script's text ends at its end tag", "<script>if (a<b) {}</SCRIPT>lighthouse", "lighthouse", 1},
        {"nothing inside a comment", "<!-- lighthouse --><p>x</p>", "lighthouse", 0},
        {"a declaration is no text", "<!DOCTYPE html><p>html</p>", "doctype", 0},
        {"an unclosed script hides the rest", "<script>lighthouse", "lighthouse", 0},
        {"the title is not the page's text", "<title>lighthouse</title><p>x</p>", "lighthouse", 0},
        // Phrases.
        {"an empty phrase matches nothing", "<p>x</p>", "", 0},
        {"a phrase of white space matches nothing", "<p>x y</p>", "   ", 0},
        {"a long phrase matches", "<p>" + std::string(400, 'a') + "</p>", std::string(300, 'A'), 1},
        {"occurrences do not overlap", "<p>aaaa</p>", "aa", 2},
        // Text pages keep their markup as text.
        {"a text page keeps its angle brackets", "a <b>bold</b> claim", "<b>bold</b>", 1, false},
        {"a text page's white space runs are one space", "list\r\n   comprehension", "list comprehension", 1,
         false},
        {"a text page decodes no entity", "R&amp;D", "R&D", 0, false},
        // Pages written on Windows.
        {"a page that is not UTF-8 is read as Windows-1252", "<p>caf\xE9 cr\xE8me</p>",
         "caf\xC3\xA9 cr\xC3\xA8me", 1},
        {"Windows-1252 typographic apostrophe", "<p>don\x92t</p>", "don't", 1},
    };
    // EXPECT rather than ASSERT lets every row run even after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountIn(c.page, c.phrase, c.html), c.occurrences);
    }
}

// Expected text and title exactly as ReadPageText returns them, before any folding.
struct TextCase {
    const char* what;
    std::string page;
    std::string text;
    std::string title;
};

TEST(ReaderText, TextAndTitleAsTheWindowShowsThem) {
    // The control-character row builds its string with an explicit length of 12 so the embedded
    // zero byte is kept instead of ending the literal.
    const std::vector<TextCase> cases = {
        {"head and body",
         "<html><head><title> A &amp; B </title></head><body><h1>One</h1><p>Two</p></body></html>", "One Two",
         "A & B"},
        {"a heading's lone pilcrow link is left out",
         "<h2>Lists<a class=\"headerlink\" href=\"#lists\" title=\"Link\">\xC2\xB6</a></h2><p>Text</p>",
         "Lists Text", ""},
        {"a pilcrow inside a sentence stays", "<p>the \xC2\xB6 sign</p>", "the \xC2\xB6 sign", ""},
        {"control characters read as spaces",
         std::string("<p>a\0b\x01"
                     "c</p>",
                     12),
         "a b c", ""},
        {"the first title only", "<title>One</title><title>Two</title>x", "x", "One"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Block boundaries become single spaces and the ends are trimmed: "<h1>One</h1><p>Two</p>"
        // must read as "One Two".
        const ReaderText read = ReadPageText(c.page, true);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.title, c.title);
    }
}

// mainStart is a byte offset into the read text where the main part begins; with no main, article
// or role="main" element it is 0, so the whole text counts.
TEST(ReaderText, MainTextIsMarked) {
    const struct {
        const char* what;
        std::string page;
        std::string fromMain;
    } cases[] = {
        {"a main element", "<nav>menu</nav><main><p>body</p></main>", "body"},
        {"an article", "<div>side</div><article>story</article>", "story"},
        {"role=main", "<div class=\"related\">bar</div><div class=\"body\" role=\"main\">text</div>", "text"},
        {"no main text: all of it", "<div>all</div>", "all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderText read = ReadPageText(c.page, true);
        // In each row the main part is the last text on the page, so the whole suffix from
        // mainStart is compared.
        EXPECT_EQ(read.text.substr(read.mainStart), c.fromMain);
    }
}

// Folding turns each three-byte UTF-8 quote into one ASCII byte, so offsets after a quote shift by
// 2 per quote.
TEST(ReaderText, OffsetsBeforeFoldingFollowTheQuotes) {
    const std::string text = "a \xE2\x80\x9Cquoted\xE2\x80\x9D don\xE2\x80\x99t";
    const std::string folded = FoldForMatch(text);
    EXPECT_EQ(folded, "a \"quoted\" don't");
    // "don't" starts at folded offset 11; the two curly quotes before it add 4 bytes in the
    // original, so it maps back to 15.
    const std::size_t at = folded.find("don't");
    EXPECT_EQ(text.substr(OffsetBeforeFolding(text, at)), "don\xE2\x80\x99t");
    // The end position maps too: 16 folded bytes end at 22 original bytes, so a hit that ends the
    // text yields a valid end offset.
    EXPECT_EQ(OffsetBeforeFolding(text, folded.size()), text.size());
}

} // namespace
} // namespace vellumark::search
