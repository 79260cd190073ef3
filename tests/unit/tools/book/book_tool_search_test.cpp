// vellumark-book search on real books made by the tool: the lines, their order, the exit status.

#include "test_support/process_runner.h"
#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"
#include "tools/book/book_tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vellumark::testing {
namespace {

class BookToolSearchTest : public BookToolTest {
protected:
    // BuildOk's ASSERT returns only from BuildOk, so after a failed build the calling test goes on
    // and reports its own failures.
    void BuildBook(const std::map<std::string, std::string>& files, std::vector<std::string> extra = {}) {
        for (const auto& [name, bytes] : files) {
            WriteFileAndFolders(Source() + "/" + name, bytes);
        }
        BuildOk(std::move(extra));
    }
};

// The phrase "list comprehension" is in every file but guide/other.html, pic.png included, yet the
// image never appears in search results; _sources/index.rst.txt differs from index.html only in
// letter case.
const std::map<std::string, std::string> kPages = {
    {"index.html", "<title>Start</title><p>Welcome. See the list comprehension page.</p>"},
    {"_sources/index.rst.txt", "Welcome. See the List Comprehension page."},
    {"guide/lists.html", "<TITLE>Lists &amp; Loops</TITLE><p>A LIST COMPREHENSION builds a list.</p>"},
    {"guide/other.html", "<title>Other</title><p>nothing here</p>"},
    {"guide/plain.htm", "<p>list comprehension, no title</p>"},
    {"notes.txt", "list comprehension notes"},
    {"pic.png", "list comprehension"},
};

struct SearchCase {
    const char* what;
    std::string phrase;
    int exitCode;
    std::string out;
};

// The first case traces the order: guide/lists.html and guide/plain.htm come before index.html by
// archive order, its "<TITLE>" and "&amp;" give the title "Lists & Loops", and plain.htm, with no
// title, is shown by its file name.
TEST_F(BookToolSearchTest, LinesOrderAndExitStatus) {
    BuildBook(kPages);
    const std::vector<SearchCase> cases = {
        {"HTML pages first in archive order (the order list shows), then the other pages; path, tab, title",
         "list comprehension", 0,
         "guide/lists.html\tLists & Loops\n"
         "guide/plain.htm\tplain.htm\n"
         "index.html\tStart\n"
         "_sources/index.rst.txt\tindex.rst.txt\n"
         "notes.txt\tnotes.txt\n"},
        {"letters of either case", "WELCOME", 0,
         "index.html\tStart\n_sources/index.rst.txt\tindex.rst.txt\n"},
        {"no page holds it", "no such phrase", 1, ""},
        {"an empty phrase matches nothing", "", 1, ""},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's description, since all cases share one loop.
        SCOPED_TRACE(c.what);
        // A match gives exit status 0 and no match gives 1, even for an empty phrase.
        const auto result = RunTool({"search", Book(), c.phrase});
        EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST_F(BookToolSearchTest, EncryptedPagesAreSearchedAsStored) {
    BuildBook({{"index.html", "<p>secret words</p>"}, {"hidden.html", "<p>secret words</p>"}},
              {"--encrypt", "hidden.html"});
    const auto result = RunTool({"search", Book(), "secret words"});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    // The encrypted page holds the same words but is not found, and index.html, which has no
    // title, is shown by its file name.
    EXPECT_EQ(result.out, "index.html\tindex.html\n");
}

// The rule of the viewer's list: a page with a password comment gives its title alone and a mark.
TEST_F(BookToolSearchTest, APageThatAsksForAPasswordIsListedByItsTitleAlone) {
    // locked.html has its title before the password comment, late.html only after it, and
    // notes.txt is no HTML page but still carries a comment.
    BuildBook({{"locked.html",
                "<title>Locked</title>\r\n<!-- PASSWORD=\"pw\" -->\r\n<title>Late</title>harbour\r\n"},
               {"late.html", "<p>x</p>\r\n<!-- PASSWORD=\"pw\" -->\r\n<title>Late title</title>harbour\r\n"},
               {"notes.txt", "Notes\r\n<!-- PASSWORD=\"txtpw\" -->\r\nharbour\r\n"},
               {"index.html", "<title>Open</title>harbour\r\n"}});
    const auto result = RunTool({"search", Book(), "harbour"});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    // What a page shows only after its password is not searched either: a phrase found there
    // would tell of the hidden text all the same.
    EXPECT_EQ(result.out, "index.html\tOpen\n");
    // The password in notes.txt's comment must not be found, so searching for it gives status 1
    // and no output.
    const auto comment = RunTool({"search", Book(), "txtpw"});
    EXPECT_EQ(comment.exitCode, 1) << Describe(comment);
    EXPECT_EQ(comment.out, "");
    const auto title = RunTool({"search", Book(), "locked"});
    // The title matches "locked" in either letter case, and a third tab-separated field marks the
    // page.
    EXPECT_EQ(title.out, "locked.html\tLocked\tAsks for a password\n");
}

TEST_F(BookToolSearchTest, LeavesNoFolderBehind) {
    BuildBook(kPages);
    const TempDir tmp;
    // std::distance over a directory_iterator counts the folder's entries, so the counts before
    // and after show that the search left nothing in TMPDIR.
    const auto before = std::distance(std::filesystem::directory_iterator(tmp.Path()), {});
    const auto result = RunProcess({Tool, "search", Book(), "welcome"}, "", "", {"TMPDIR=" + tmp.Path()});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), before);
}

TEST_F(BookToolSearchTest, APageWrittenOnWindowsMatchesThePhrasesCodePageForm) {
    BuildBook({{"index.html", "<title>Start</title>plain"},
               {"menu.html", "<title>Men\xfa</title><p>Un caf\xe9</p>"},
               {"utf8.txt", "caf\xc3\xa9"}});
    const auto result = RunTool({"search", Book(), "caf\xc3\xa9"});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_EQ(result.out, "menu.html\tMen\xc3\xba\nutf8.txt\tutf8.txt\n");
}

TEST_F(BookToolSearchTest, ANameStoredTwiceIsItsLaterEntryAtItsFirstPlace) {
    // As on disk after extraction: the later entry's bytes are the page.
    WriteFileAndFolders(Book(),
                        ReadFile(Probe) + BuildZip({
                                              DeflatedEntry("index.htm", "<title>Start</title>phrase"),
                                              StoredEntry("same.htm", "<title>Old</title>phrase"),
                                              StoredEntry("b.htm", "phrase"),
                                              StoredEntry("same.htm", "<title>New</title>phrase"),
                                              StoredEntry("gone.htm", "phrase"),
                                              StoredEntry("gone.htm", "nothing"),
                                          }));
    // same.htm is listed once at its first place with the later title "New"; gone.htm's later
    // entry lacks the phrase, so it is not listed although its earlier entry holds it.
    const auto result = RunTool({"search", Book(), "PHRASE"});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_EQ(result.out, "index.htm\tStart\nsame.htm\tNew\nb.htm\tb.htm\n");
}

// For "don't", titled.html ranks first by its title, and quotes.html, with two occurrences, comes
// before _sources/code.rst.txt, with three, because HTML pages come before other pages;
// script.html and locked.html's text are not matched.
TEST_F(BookToolSearchTest, PagesAreReadAsTheReaderReadsThemAndRanked) {
    BuildBook({{"index.html", "<title>Start</title><p>nothing</p>"},
               {"code.html", "<title>Code</title><p>the <code><span>print()</span></code> function</p>"},
               {"quotes.html", "<title>Quotes</title><p>don\xE2\x80\x99t print() function, don&#39;t</p>"},
               {"script.html", "<title>Script</title><script>the print() function don't</script>"},
               {"titled.html", "<title>Don't panic</title><p>text</p>"},
               {"locked.html", "<title>Locked</title>\r\n<!--PASSWORD=\"pw\"-->\r\n<p>don't</p>"},
               {"_sources/code.rst.txt", "the print() function, don't, don't, don't"}});
    const std::vector<SearchCase> cases = {
        {"markup does not split a phrase; scripts do not count", "the print() function", 0,
         "code.html\tCode\n_sources/code.rst.txt\tcode.rst.txt\n"},
        {"typographic and encoded apostrophes; the title first, then the most occurrences; a password page's "
         "text is not searched",
         "don't", 0, "titled.html\tDon't panic\nquotes.html\tQuotes\n_sources/code.rst.txt\tcode.rst.txt\n"},
        {"a password page found by its title is marked", "locked", 0,
         "locked.html\tLocked\tAsks for a password\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = RunTool({"search", Book(), c.phrase});
        EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
        EXPECT_EQ(result.out, c.out);
    }
}

struct UsageCase {
    const char* what;
    std::vector<std::string> args; // after "search"
    int exitCode;
    std::string errorPart;
};

TEST_F(BookToolSearchTest, UsageAndFailures) {
    BuildBook(kPages);
    // A plain file in Out() stands in for something that holds no book archive.
    WriteFileAndFolders(Out() + "/not-a-book", "just text");
    const std::vector<UsageCase> cases = {
        {"no book", {}, 2, "no BOOK given"},
        {"no phrase", {Book()}, 2, "no PHRASE given"},
        {"too many words", {Book(), "a", "b"}, 2, "only one BOOK and one PHRASE"},
        {"a missing book fails apart from no match", {Out() + "/missing", "x"}, 2, "cannot read"},
        {"a file without a book", {Out() + "/not-a-book", "x"}, 2, "no book archive found"},
    };
    // Usage mistakes and unreadable books give status 2, apart from status 1 for no match, and
    // write nothing to stdout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunTool(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
        EXPECT_NE(result.err.find(c.errorPart), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // "--" ends the options, so "-x" is taken as the phrase; no page holds it, so the status is 1
    // rather than a usage error.
    const auto dashed = RunTool({"search", Book(), "--", "-x"});
    EXPECT_EQ(dashed.exitCode, 1) << Describe(dashed);
    const auto help = RunTool({"search", "--help"});
    // Help is printed to stdout with status 0, unlike the usage errors above, which give status 2.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vellumark-book search BOOK PHRASE"), std::string::npos);
}

} // namespace
} // namespace vellumark::testing
