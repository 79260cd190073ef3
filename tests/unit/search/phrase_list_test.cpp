/*
 * Checks ListPagesHolding, which reads each file of an extracted book, hands every page holding a
 * phrase to a PhraseListSink as a PhraseListRow, and returns how many pages it found and whether
 * it was stopped. Each test writes its files into a fresh TempFolder with WriteBook, whose list
 * order stands for archive order, runs the listing, and compares names made relative to the folder
 * by Names. Tests of rank sort a copy of the delivered rows with std::stable_sort and RanksBefore,
 * so rows the comparator ties keep their delivered order. The rest check titles, snippets, book
 * paths, password pages and stopping.
 */
#include "protect/page_format.h"
#include "search/page_text.h"
#include "search/phrase_list.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stop_token>
#include <string>
#include <vector>

namespace vellumark::search {
namespace {

using testing::TempFolder;

// Collects the rows as a window would receive them.
class Rows : public PhraseListSink {
public:
    // Stores the row before calling onRow, so a hook that asks the listing to stop still leaves
    // that row collected.
    void RowFound(const PhraseListRow& row) override {
        rows.push_back(row);
        if (onRow) {
            onRow();
        }
    }
    std::vector<PhraseListRow> rows;
    // Empty unless a test sets it; it runs inside RowFound, on the listing's own call.
    std::function<void()> onRow;
};

struct BookFile {
    std::string name;
    std::string bytes;
};

// Writes the files into a fresh folder and returns their paths in the order given, as the
// extraction lists them.
std::vector<std::string> WriteBook(const TempFolder& folder, const std::vector<BookFile>& files) {
    std::vector<std::string> list;
    list.reserve(files.size());
    for (const auto& file : files) {
        // folder.Write makes the file and returns its full path, which the listing is given
        // unchanged.
        list.push_back(folder.Write(file.name, file.bytes));
    }
    return list;
}

std::vector<std::string> Names(const TempFolder& folder, const std::vector<PhraseListRow>& rows) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const auto& row : rows) {
        // Drops as many leading bytes as folder.path() holds, so each row's path comes out
        // relative to the folder, as the expected names are written.
        names.push_back(row.path.substr(folder.path().size()));
    }
    return names;
}

struct OrderCase {
    const char* what;
    std::vector<BookFile> files; // in archive order
    std::string phrase;
    std::vector<std::string> expected;
};

TEST(PhraseList, PagesAndOrder) {
    // Six of the eight files hold the phrase in some mix of capitals; b.htm holds other words, and
    // img/pic.png, though it holds the phrase, must never be listed.
    const std::vector<BookFile> mixed = {
        {"_sources/a.rst.txt", "a list comprehension"},
        {"a.html", "<p>List Comprehension</p>"},
        {"notes.TXT", "LIST COMPREHENSION"},
        {"img/pic.png", "list comprehension"},
        {"b.htm", "no such words"},
        {"deep/c.HTM", "xx list comprehension"},
        {"pics.htm/photo.jpg", "list comprehension"},
        {"last.html", "list comprehension"},
    };
    // Expected names are in rank order: pages ending in .html or .htm in any case, then the other
    // listed files. The code page case holds the same word as UTF-8 in one file and as a single
    // Windows-1252 byte in another; the 255-byte case checks that a phrase of that length still
    // matches inside a longer run.
    const std::vector<OrderCase> cases = {
        {"HTML pages first, then the other pages, each in archive order where nothing else ranks them; "
         "non-pages never",
         mixed,
         "list comprehension",
         {"a.html", "deep/c.HTM", "last.html", "_sources/a.rst.txt", "notes.TXT", "pics.htm/photo.jpg"}},
        {"a phrase in capitals finds small letters",
         mixed,
         "LIST COMPREHENSION",
         {"a.html", "deep/c.HTM", "last.html", "_sources/a.rst.txt", "notes.TXT", "pics.htm/photo.jpg"}},
        {"runs of white space in the phrase are one space",
         mixed,
         "list  comprehension",
         {"a.html", "deep/c.HTM", "last.html", "_sources/a.rst.txt", "notes.TXT", "pics.htm/photo.jpg"}},
        {"an empty phrase matches no page", mixed, "", {}},
        {"a phrase of 255 bytes or more matches too",
         {{"a.html", std::string(300, 'a')}},
         std::string(255, 'A'),
         {"a.html"}},
        {"a page that begins with the phrase, and the last entry",
         {{"x.txt", "zz"}, {"y.htm", "Phrase at the start"}},
         "phrase",
         {"y.htm"}},
        {"an empty book", {}, "anything", {}},
        {"a page written on Windows is read in its code page",
         {{"utf8.html", "caf\xc3\xa9 au lait"}, {"windows.html", "CAF\xe9 au lait"}, {"none.html", "cafe"}},
         "caf\xc3\xa9",
         {"utf8.html", "windows.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        const auto list = WriteBook(folder, c.files);
        Rows sink;
        const auto result = ListPagesHolding(list, c.phrase, sink);
        auto rows = sink.rows;
        std::stable_sort(rows.begin(), rows.end(), RanksBefore);
        EXPECT_EQ(Names(folder, rows), c.expected);
        // pages counts the rows delivered, here the length of the expected list.
        EXPECT_EQ(result.pages, c.expected.size());
        EXPECT_FALSE(result.stopped);
    }
}

TEST(PhraseList, MissingFilesAndFoldersDoNotMatch) {
    const TempFolder folder;
    auto list = WriteBook(folder, {{"a.html", "needle"}});
    // The list starts with a path that was never written and ends with a folder path with a
    // trailing slash whose name looks like an HTML page; only a.html may match, so neither entry
    // stops the listing or yields a row.
    list.insert(list.begin(), folder / "gone.html");
    list.push_back(folder / "dir.htm/");
    // The folder really exists and holds the phrase, but only inside a .png file that is not in
    // the list.
    folder.Write("dir.htm/x.png", "needle");
    Rows sink;
    EXPECT_EQ(ListPagesHolding(list, "needle", sink).pages, 1u);
    EXPECT_EQ(Names(folder, sink.rows), std::vector<std::string>{"a.html"});
}

TEST(PhraseList, EncryptedPageTextIsNotFound) {
    const TempFolder folder;
    // The marker line is plain; the printable text of the other lines is stored scrambled (bytes 137
    // to 254), so a phrase of the page's words never matches it.
    std::string scrambled = std::string(protect::EncryptedPageMarker) + "\r\n";
    // Each byte of the words is raised by 105, and no line break follows, so the page is the
    // marker line and one scrambled line.
    for (const char c : std::string("secret words")) {
        scrambled += static_cast<char>(static_cast<unsigned char>(c) + 105);
    }
    const auto list = WriteBook(folder, {{"hidden.html", scrambled}, {"open.html", "secret words"}});
    Rows sink;
    ListPagesHolding(list, "secret words", sink);
    EXPECT_EQ(Names(folder, sink.rows), std::vector<std::string>{"open.html"});
}

struct TitleCase {
    const char* what;
    std::string name;
    std::string bytes;
    std::string expected;
};

TEST(PhraseList, Titles) {
    // Each page holds needle in its body so it is listed. &nbsp; becomes a plain space, unknown
    // entities and a lone & stay as written, and in the long case the two-byte character right
    // after kTitleLimit - 1 bytes is dropped whole rather than split.
    const std::vector<TitleCase> cases = {
        {"the title element", "p.html", "<html><head><title>Data Structures</title></head>needle",
         "Data Structures"},
        {"tags in capitals, attributes, white space run together", "p.htm",
         "<HTML><TITLE lang=en>\n  Two\r\n  lines </TITLE>needle", "Two lines"},
        {"entities decoded", "p.html",
         "<title>A &amp; B &lt;c&gt; &quot;d&quot; &#39;e&#39; &#x2014; &mdash;&nbsp;f &bogus; & "
         "g</title>needle",
         "A & B <c> \"d\" 'e' \xE2\x80\x94 \xE2\x80\x94 f &bogus; & g"},
        {"UTF-8 kept", "p.html", "<title>5. Data \xE2\x80\x94 Python</title>needle",
         "5. Data \xE2\x80\x94 Python"},
        {"a page that is not UTF-8 read as Windows-1252", "p.html", "<title>caf\xE9</title>needle",
         "caf\xC3\xA9"},
        {"no title: the file name", "dir/page.html", "<p>needle</p>", "page.html"},
        {"an empty title: the file name", "page.html", "<title>  </title>needle", "page.html"},
        {"an unclosed title runs to the end, as the window reads it", "page.html", "<title>needle", "needle"},
        {"a text file: its name, whatever it holds", "notes.txt", "<title>Not this</title>needle",
         "notes.txt"},
        {"a long title cut before a whole character", "p.html",
         "<title>" + std::string(kTitleLimit - 1, 'x') + "\xc3\xa9 more</title>needle",
         std::string(kTitleLimit - 1, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        Rows sink;
        ListPagesHolding(WriteBook(folder, {{c.name, c.bytes}}), "needle", sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        EXPECT_EQ(sink.rows[0].finding.title, c.expected);
    }
}

struct SnippetCase {
    const char* what;
    std::string name;
    std::string bytes;
    std::string phrase;
    std::string before; // text before the mark
    std::string marked;
    std::string after;
};

TEST(PhraseList, Snippets) {
    // Thirteen words, repeated to build texts longer than a snippet's context on both sides of a
    // match.
    const std::string words = "one two three four five six seven eight nine ten eleven twelve thirteen";
    const std::string longWord(200, 'w');
    const std::string dots(3, '.');
    const std::string ellipsis(kEllipsis);
    // In the word-edge case the context keeps one whole copy of words before needle and two copies
    // plus one to nine after it, each cut side marked by the ellipsis and a space. In the
    // long-word case the w's kept plus the space beside needle come to kSnippetBefore bytes before
    // and kSnippetAfter bytes after. In the quote case the phrase's straight apostrophe matches
    // the page's curly one, and the mark covers the page's bytes.
    const std::vector<SnippetCase> cases = {
        {"markup left out, white space run together, the match marked as the page shows it", "p.html",
         "<p>Use a <b>list</b>\n  COMPREHENSION <i>to</i> build &amp; more</p>", "comprehension",
         "Use a list ", "COMPREHENSION", " to build & more"},
        {"a phrase split by markup is marked whole", "p.html",
         "<p>the <code><span class=\"pre\">print()</span></code> function is</p>", "the print() function", "",
         "the print() function", " is"},
        {"the page's own quotes are marked", "p.html", "<p>I don\xE2\x80\x99t know</p>", "don't", "I ",
         "don\xE2\x80\x99t", " know"},
        {"no run-together words across paragraphs and cells", "p.html",
         "<p>End.</p><p>Next needle</p><table><tr><td>a</td><td>b</td></tr></table>", "needle", "End. Next ",
         "needle", " a b"},
        {"no pilcrow of a heading's link", "p.html",
         "<h1>Needle<a class=\"headerlink\" href=\"#n\">\xC2\xB6</a></h1><p>Body</p>", "needle", "", "Needle",
         " Body"},
        {"a text file keeps its angle brackets", "n.txt", "a <b> needle <c>", "needle", "a <b> ", "needle",
         " <c>"},
        {"the first match in the main text, not in the navigation before it", "p.html",
         "<div class=\"related\">needle index</div><div role=\"main\"><p>The needle here</p></div>", "needle",
         "The ", "needle", " here"},
        {"no main text: the first match", "p.html", "<p>first needle</p><p>second needle</p>", "needle",
         "first ", "needle", " second needle"},
        {"a page written on Windows reads in its code page", "w.html", "<p>Un caf\xe9 cr\xe8me</p>",
         "CAF\xc3\xa9", "Un ", "caf\xc3\xa9", " cr\xc3\xa8me"},
        {"cut at word edges, an ellipsis where the text goes on", "p.txt",
         words + " " + words + " needle " + words + " " + words + " " + words, "needle",
         ellipsis + " " + words + " ", "needle",
         " " + words + " " + words.substr(0, words.find(" ten")) + " " + ellipsis},
        {"a word longer than the context is cut at a character", "p.txt", longWord + " needle " + longWord,
         "needle", ellipsis + " " + longWord.substr(200 - (kSnippetBefore - 1)) + " ", "needle",
         " " + longWord.substr(0, kSnippetAfter - 1) + " " + ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        Rows sink;
        ListPagesHolding(WriteBook(folder, {{c.name, c.bytes}}), c.phrase, sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        const Snippet& s = sink.rows[0].finding.snippet;
        // The three slices together are the whole snippet text, so nothing may sit outside before,
        // mark and after.
        EXPECT_EQ(s.text.substr(0, s.markStart), c.before);
        EXPECT_EQ(s.text.substr(s.markStart, s.markLength), c.marked);
        EXPECT_EQ(s.text.substr(s.markStart + s.markLength), c.after);
    }
}

TEST(PhraseList, SnippetsNeverCutACharacter) {
    // Three-byte characters on every side of the match, at every alignment of the context's edges.
    const std::string dash = "\xE2\x80\x94";
    const std::string cut = std::string(kEllipsis) + " ";
    for (std::size_t pad = 0; pad < 3; ++pad) {
        SCOPED_TRACE(pad);
        std::string text(pad, 'a');
        // Dashes are added until the text reaches 200 bytes, so the part before needle is about
        // 200 bytes whatever the pad; 60 dashes, 180 bytes, follow it.
        while (text.size() < 200) {
            text += dash;
        }
        text += "needle";
        for (int i = 0; i < 60; ++i) {
            text += dash;
        }
        const TempFolder folder;
        Rows sink;
        ListPagesHolding(WriteBook(folder, {{"p.txt", text}}), "needle", sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        const Snippet& s = sink.rows[0].finding.snippet;
        EXPECT_EQ(s.text.substr(s.markStart, s.markLength), "needle");
        std::string before = s.text.substr(0, s.markStart);
        std::string after = s.text.substr(s.markStart + s.markLength);
        // Both sides must be cut, so both carry an ellipsis with its space.
        ASSERT_TRUE(before.starts_with(cut));
        ASSERT_TRUE(after.ends_with(" " + std::string(kEllipsis)));
        before = before.substr(cut.size());
        // The trailing space and ellipsis are as long as cut, so resizing by cut.size() leaves
        // only the dashes.
        after.resize(after.size() - cut.size());
        // Whole dashes only: a length not a multiple of three, or a chunk that is not a dash,
        // means a character was split.
        ASSERT_EQ(before.size() % 3, 0u);
        ASSERT_EQ(after.size() % 3, 0u);
        for (std::size_t i = 0; i < before.size(); i += 3) {
            EXPECT_EQ(before.substr(i, 3), dash);
        }
        for (std::size_t i = 0; i < after.size(); i += 3) {
            EXPECT_EQ(after.substr(i, 3), dash);
        }
    }
}

struct RankCase {
    const char* what;
    std::vector<BookFile> files; // in archive order
    std::string phrase;
    std::vector<std::string> expected;
};

TEST(PhraseList, RowsAreRanked) {
    // twice-a and twice-b tie on two occurrences, TIDE counting like tide, and keep archive order;
    // in the markup case the href and the script count nothing, so markup.html has one occurrence
    // against two.
    const std::vector<RankCase> cases = {
        {"a page whose title holds the phrase first, then the most occurrences, then archive order",
         {{"once.html", "<title>Once</title><p>tide</p>"},
          {"thrice.html", "<title>Thrice</title><p>tide tide tide</p>"},
          {"titled.html", "<title>Tide Tables</title><p>nothing more</p>"},
          {"twice-a.html", "<p>tide tide</p>"},
          {"twice-b.html", "<p>TIDE, tide</p>"}},
         "tide",
         {"titled.html", "thrice.html", "twice-a.html", "twice-b.html", "once.html"}},
        {"sources after pages, however often they hold it",
         {{"_sources/a.rst.txt", "tide tide tide tide"}, {"a.html", "<p>tide</p>"}},
         "tide",
         {"a.html", "_sources/a.rst.txt"}},
        {"occurrences in markup, scripts and the title count for nothing",
         {{"markup.html", "<a href=\"tide\">x</a><script>tide tide</script><p>tide</p>"},
          {"text.html", "<p>tide tide</p>"}},
         "tide",
         {"text.html", "markup.html"}},
        {"a page found by its title alone",
         {{"a.html", "<title>Harbour</title><p>nothing</p>"}},
         "harbour",
         {"a.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        Rows sink;
        ListPagesHolding(WriteBook(folder, c.files), c.phrase, sink);
        auto rows = sink.rows;
        std::stable_sort(rows.begin(), rows.end(), RanksBefore);
        EXPECT_EQ(Names(folder, rows), c.expected);
    }
}

TEST(PhraseList, RowsTellWhereThePageIsInTheBook) {
    // Two pages of one title, in two copies of one tree, are told apart by their paths.
    const TempFolder folder;
    const auto list = WriteBook(folder, {{"v1/library/index.html", "<title>Library</title><p>tide</p>"},
                                         {"v2/library/index.html", "<title>Library</title><p>tide</p>"}});
    Rows sink;
    // The empty braces pass an empty stop token and folder.path() is the book's root: bookPath is
    // the row's path relative to it, while path stays the full list entry.
    ListPagesHolding(list, "tide", sink, {}, folder.path());
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].bookPath, "v1/library/index.html");
    EXPECT_EQ(sink.rows[1].bookPath, "v2/library/index.html");
    EXPECT_EQ(sink.rows[0].finding.title, sink.rows[1].finding.title);
    EXPECT_EQ(sink.rows[0].path, list[0]);
}

TEST(PhraseList, APasswordPageShowsItsTitleOnly) {
    const TempFolder folder;
    // Its title and the text before the comment hold tide; the secret words come only after the
    // comment.
    const std::string locked =
        "<title>Locked tide</title><p>open tide</p>\r\n<!--PASSWORD=\"pw\"-->\r\n<p>secret words</p>";
    const auto list =
        WriteBook(folder, {{"locked.html", locked},
                           {"plain.txt", "Notes\r\n<!-- PASSWORD=\"txtpw\" -->\r\nsecret words"}});
    {
        SCOPED_TRACE("the text after the comment is never searched, nor the comment");
        // Words after the comment, the text file's password and the comment's own keyword: none
        // may be found in either page.
        for (const std::string phrase : {"secret words", "txtpw", "PASSWORD"}) {
            Rows sink;
            ListPagesHolding(list, phrase, sink);
            EXPECT_TRUE(sink.rows.empty()) << phrase;
        }
    }
    {
        SCOPED_TRACE("found by its title and its open text, it shows no text");
        Rows sink;
        // tide appears only in locked.html, so there is one row, marked as asking, titled but with
        // an empty snippet.
        ListPagesHolding(list, "tide", sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        EXPECT_TRUE(sink.rows[0].finding.asksPassword);
        EXPECT_EQ(sink.rows[0].finding.title, "Locked tide");
        EXPECT_TRUE(sink.rows[0].finding.snippet.text.empty());
    }
}

TEST(PhraseList, StopEndsTheListing) {
    const TempFolder folder;
    const auto list = WriteBook(folder, {{"a.html", "needle"}, {"b.html", "needle"}, {"c.txt", "needle"}});
    {
        SCOPED_TRACE("stopped before it starts");
        std::stop_source stop;
        // A stop asked before the call yields no row, no page counted and stopped true.
        stop.request_stop();
        Rows sink;
        const auto result = ListPagesHolding(list, "needle", sink, stop.get_token());
        EXPECT_TRUE(sink.rows.empty());
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.pages, 0u);
    }
    {
        SCOPED_TRACE("stopped by the first row");
        std::stop_source stop;
        Rows sink;
        // Stopping from inside the first RowFound ends the listing after a.html, which still
        // counts, so b.html and c.txt are never delivered.
        sink.onRow = [&stop] { stop.request_stop(); };
        const auto result = ListPagesHolding(list, "needle", sink, stop.get_token());
        EXPECT_EQ(Names(folder, sink.rows), std::vector<std::string>{"a.html"});
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.pages, 1u);
    }
}

} // namespace
} // namespace vellumark::search
