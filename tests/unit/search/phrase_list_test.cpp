#include "protect/page_format.h"
#include "search/page_text.h"
#include "search/phrase_list.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

namespace vellumark::search {
namespace {

using testing::TempFolder;

// Collects the rows as a window would receive them.
class Rows : public PhraseListSink {
public:
    void RowFound(const PhraseListRow& row) override {
        rows.push_back(row);
        if (onRow) {
            onRow();
        }
    }
    std::vector<PhraseListRow> rows;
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
        list.push_back(folder.Write(file.name, file.bytes));
    }
    return list;
}

std::vector<std::string> Names(const TempFolder& folder, const std::vector<PhraseListRow>& rows) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const auto& row : rows) {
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
    const std::vector<OrderCase> cases = {
        {"HTML pages first, then the other pages, each in archive order; non-pages never",
         mixed,
         "list comprehension",
         {"a.html", "deep/c.HTM", "last.html", "_sources/a.rst.txt", "notes.TXT", "pics.htm/photo.jpg"}},
        {"a phrase in capitals finds small letters",
         mixed,
         "LIST COMPREHENSION",
         {"a.html", "deep/c.HTM", "last.html", "_sources/a.rst.txt", "notes.TXT", "pics.htm/photo.jpg"}},
        {"the phrase's other bytes match as stored", mixed, "list  comprehension", {}},
        {"an empty phrase matches no page", mixed, "", {}},
        {"a phrase of 255 bytes matches no page",
         {{"a.html", std::string(300, 'a')}},
         std::string(255, 'a'),
         {}},
        {"a phrase of 254 bytes matches",
         {{"a.html", std::string(300, 'a')}},
         std::string(254, 'A'),
         {"a.html"}},
        {"a page that begins with the phrase, and the last entry",
         {{"x.txt", "zz"}, {"y.htm", "Phrase at the start"}},
         "phrase",
         {"y.htm"}},
        {"an empty book", {}, "anything", {}},
        {"a page written on Windows holds the phrase's Windows-1252 form; the UTF-8 form still matches",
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
        EXPECT_EQ(Names(folder, sink.rows), c.expected);
        EXPECT_EQ(result.pages, c.expected.size());
        EXPECT_FALSE(result.stopped);
    }
}

TEST(PhraseList, MissingFilesAndFoldersDoNotMatch) {
    const TempFolder folder;
    auto list = WriteBook(folder, {{"a.html", "needle"}});
    list.insert(list.begin(), folder / "gone.html");
    list.push_back(folder / "dir.htm/");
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
        {"bytes that are not UTF-8 replaced", "p.html", "<title>caf\xE9</title>needle", "caf\xEF\xBF\xBD"},
        {"no title: the file name", "dir/page.html", "<p>needle</p>", "page.html"},
        {"an empty title: the file name", "page.html", "<title>  </title>needle", "page.html"},
        {"an unclosed title: the file name", "page.html", "<title>needle", "page.html"},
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
        EXPECT_EQ(sink.rows[0].title, c.expected);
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
    const std::string longText(200, 'w');
    const std::vector<SnippetCase> cases = {
        {"markup left out, white space run together, the match marked as stored", "p.html",
         "<p>Use a <b>list</b>\n  COMPREHENSION <i>to</i> build &amp; more</p>", "comprehension",
         "Use a list ", "COMPREHENSION", " to build & more"},
        {"a text file keeps its angle brackets", "n.txt", "a <b> needle <c>", "needle", "a <b> ", "needle",
         " <c>"},
        {"context that begins inside a tag starts after it", "p.html",
         "<a href=\"" + std::string(100, 't') + "\">see needle</a>", "needle", "see ", "needle", ""},
        {"the match the find stops at: an exact one in the first 255 bytes before others", "p.html",
         "one Needle two needle", "needle", "one Needle two ", "needle", ""},
        {"else the first match in any case", "p.html",
         std::string(300, ' ') + "a NEEDLE b" + std::string(300, ' ') + "needle", "needle", "a ", "NEEDLE",
         " b"},
        {"a page matched in its Windows-1252 form is read in that code page", "w.html",
         "<p>Un caf\xe9 cr\xe8me</p>", "CAF\xc3\xa9", "Un ", "caf\xc3\xa9", " cr\xc3\xa8me"},
        {"the context is cut to a few words each side", "p.txt", longText + " needle " + longText, "needle",
         longText.substr(200 - (kSnippetBefore - 1)) + " ", "needle",
         " " + longText.substr(0, kSnippetAfter - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        Rows sink;
        ListPagesHolding(WriteBook(folder, {{c.name, c.bytes}}), c.phrase, sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        const Snippet& s = sink.rows[0].snippet;
        EXPECT_EQ(s.text.substr(0, s.markStart), c.before);
        EXPECT_EQ(s.text.substr(s.markStart, s.markLength), c.marked);
        EXPECT_EQ(s.text.substr(s.markStart + s.markLength), c.after);
    }
}

TEST(PhraseList, SnippetsNeverCutACharacter) {
    // Three-byte characters on every side of the match, at every alignment of the context's edges.
    const std::string dash = "\xE2\x80\x94";
    for (std::size_t pad = 0; pad < 3; ++pad) {
        SCOPED_TRACE(pad);
        std::string text(pad, 'a');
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
        const Snippet& s = sink.rows[0].snippet;
        EXPECT_EQ(s.text.substr(s.markStart, s.markLength), "needle");
        const std::string before = s.text.substr(0, s.markStart);
        const std::string after = s.text.substr(s.markStart + s.markLength);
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

TEST(PhraseList, StopEndsTheListing) {
    const TempFolder folder;
    const auto list = WriteBook(folder, {{"a.html", "needle"}, {"b.html", "needle"}, {"c.txt", "needle"}});
    {
        SCOPED_TRACE("stopped before it starts");
        std::stop_source stop;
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
        sink.onRow = [&stop] { stop.request_stop(); };
        const auto result = ListPagesHolding(list, "needle", sink, stop.get_token());
        EXPECT_EQ(Names(folder, sink.rows), std::vector<std::string>{"a.html"});
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.pages, 1u);
    }
}

TEST(PhraseList, HtmlRowsComeAsFoundAndTextRowsAtTheEnd) {
    const TempFolder folder;
    const auto list = WriteBook(folder, {{"a.txt", "needle"}, {"b.html", "needle"}, {"c.html", "none"}});
    Rows sink;
    PhraseLister lister("needle", sink);
    lister.Add(list[0]);
    EXPECT_TRUE(sink.rows.empty());
    lister.Add(list[1]);
    EXPECT_EQ(Names(folder, sink.rows), std::vector<std::string>{"b.html"});
    lister.Add(list[2]);
    const auto result = lister.Finish();
    EXPECT_EQ(Names(folder, sink.rows), (std::vector<std::string>{"b.html", "a.txt"}));
    EXPECT_EQ(result.pages, 2u);
}

} // namespace
} // namespace vellumark::search
