// What the book tool does with an author's pages: password comments the viewer will really ask,
// encrypted pages that keep their page names, files left out, and references checked before a
// reader finds them broken. Each case builds a real book from a real folder and reads the stored
// pages back through the viewer's own page decoder.

#include "protect/page_decrypt.h"
#include "protect/page_format.h"
#include "support/text_lines.h"
#include "tools/book/book_tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

using Question = std::pair<std::string, std::string>; // password, page name

// The questions the viewer asks for a stored page (every one answered rightly) and what it shows.
struct Shown {
    std::vector<Question> questions;
    std::string text;
};

Shown ShowStoredPage(const std::string& stored) {
    Shown shown;
    // Runs the viewer's decoder on the stored bytes; the callback records each (password, name)
    // pair in call order and returns true for every one, so the returned text is what the viewer
    // shows once every question is answered.
    shown.text = protect::DecryptPageBytes(stored, [&](const std::string& password, const std::string& name) {
        shown.questions.emplace_back(password, name);
        return true;
    });
    return shown;
}

// The page as the author meant it: every line (ended by CR LF, CR or LF) shown, each password
// comment replaced by the masked line.
std::string MeantText(const std::string& page, const std::vector<std::size_t>& commentLines) {
    std::vector<std::string> lines;
    for (const auto& line : support::SplitLinesKeepingEnds(page)) {
        lines.push_back(line.text);
    }
    for (const auto index : commentLines) {
        // at() throws std::out_of_range when a case names a line index past the page's last line,
        // so a wrong commentLines entry fails the case instead of writing past the vector; indexes
        // count from 0, so LfPage's comment is index 2, its third line.
        lines.at(index) = std::string(protect::MaskedPasswordLine);
    }
    return support::JoinTextLines(lines);
}

// Five LF-ended lines with the password comment on the third, not the first: a plain page's
// first-line comment is never read, as CommentOnTheFirstLineIsNeverRead shows.
const std::string LfPage = "<html><head><title>Answers</title></head>\n"
                           "<body>\n"
                           "<!-- PASSWORD=\"opensesame\" PAGE=\"answers\" -->\n"
                           "<p>The answer is 42.</p>\n"
                           "</body></html>\n";

struct ProtectionCase {
    const char* title;
    std::string page;
    bool encrypt;
    std::vector<Question> questions;       // what the viewer asks, in order
    std::vector<std::size_t> commentLines; // lines (from 0) shown masked; the rest shown as written
    std::vector<std::string> inSummary;    // lines the build prints on stdout
    std::vector<std::string> warnings;     // parts of warnings on stderr
};

// Lets GoogleTest print a failing parameter by its title instead of dumping the struct's bytes.
void PrintTo(const ProtectionCase& c, std::ostream* os) {
    *os << c.title;
}

// The two cases whose PAGE comes before PASSWORD store the same page: left plain, the viewer asks
// with "intro" under "intro"; encrypted, it asks with "intro" under "Nopage" and the build warns
// that PAGE="intro" cannot stand unscrambled.
const ProtectionCase ProtectionCases[] = {
    {"LineFeedPageAsksWhenPlain",
     LfPage,
     false,
     {{"opensesame", "answers"}},
     {2},
     {"asking for a password (1):", "  page.html (remembered as \"answers\")",
      "stored with CR LF line ends, so the viewer reads their lines (1):"},
     {}},
    {"LineFeedPageAsksAndShowsEverythingWhenEncrypted",
     LfPage,
     true,
     {{"opensesame", "answers"}},
     {2},
     {"encrypted, hidden from casual reading only (every viewer holds the key) (1):", "  page.html",
      "  page.html (remembered as \"answers\")"},
     {}},
    {"CarriageReturnPageKeepsItsNameWhenEncrypted",
     "<p>a</p>\r\n  <!--password=\"Two Words\" page=\"Chapter 2\"--> trailing\r\n<p>b</p>\r\n",
     true,
     {{"Two Words", "Chapter 2"}},
     {1},
     {"  page.html (remembered as \"Chapter 2\")"},
     {}},
    {"CommentWithoutANameIsRememberedAsNopage",
     "<p>a</p>\n<!-- PASSWORD=\"pw\" -->\n<p>b</p>",
     true,
     {{"pw", "Nopage"}},
     {1},
     {"  page.html (remembered as \"Nopage\")"},
     {}},
    {"TwoCommentsTwoQuestions",
     "<p>a</p>\n<!--PASSWORD=\"one\" PAGE=\"p1\"-->\n<p>b</p>\n<!--PASSWORD=\"two\" "
     "PAGE=\"p2\"-->\n<p>c</p>\n",
     true,
     {{"one", "p1"}, {"two", "p2"}},
     {1, 3},
     {"  page.html (remembered as \"p1\", \"p2\")"},
     {}},
    // The password is the first quoted text of the line, here the name. Left plain, the name
    // would hide itself from the unscrambled line and give the viewer another password.
    {"NameBeforeThePasswordIsWarnedAbout",
     "<p>a</p>\n<!-- PAGE=\"intro\" PASSWORD=\"pw\" -->\n<p>b</p>\n",
     false,
     {{"intro", "intro"}},
     {1},
     {"  page.html (remembered as \"intro\")"},
     {"page.html line 2: the viewer takes the first quoted text of a password comment as its password"}},
    {"NameThatWouldChangeThePasswordIsScrambled",
     "<p>a</p>\n<!-- PAGE=\"intro\" PASSWORD=\"pw\" -->\n<p>b</p>\n",
     true,
     {{"intro", "Nopage"}},
     {1},
     {"  page.html (remembered as \"Nopage\")"},
     {"page.html line 2: the viewer takes the first quoted text",
      "page.html line 2: PAGE=\"intro\" cannot stand unscrambled"}},
    {"CommentOnTheFirstLineIsNeverRead",
     "<!-- PASSWORD=\"pw\" PAGE=\"top\" -->\n<p>open to all</p>\n",
     false,
     {},
     {},
     {},
     {"page.html line 1: the viewer never reads a password comment on a page's first line"}},
    {"EncryptedPageReadsItsFirstLineToo",
     "<!-- PASSWORD=\"pw\" PAGE=\"top\" -->\n<p>closed</p>\n",
     true,
     {{"pw", "top"}},
     {0},
     {"  page.html (remembered as \"top\")"},
     {}},
};

class PageProtectionTest : public BookToolTest, public ::testing::WithParamInterface<ProtectionCase> {};

TEST_P(PageProtectionTest, TheViewerAsksAndShowsWhatTheAuthorMeant) {
    const ProtectionCase& c = GetParam();
    // Every case builds a book of two pages, a plain index.html beside page.html, the page under
    // test.
    WriteFileAndFolders(Source() + "/index.html", "<p>start</p>\n");
    WriteFileAndFolders(Source() + "/page.html", c.page);
    std::vector<std::string> options;
    // Only encrypted cases pass --encrypt; plain cases go through the build's handling of password
    // comments with no option.
    if (c.encrypt) {
        options = {"--encrypt", "page.html"};
    }
    const auto result = Build(options);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);

    // ExtractOk extracts with --verify into Out(); at() throws if the book holds no page.html.
    const std::string stored = ExtractOk(Book()).at("page.html");
    if (c.encrypt) {
        // rfind with position 0 only checks whether the stored bytes begin with the marker, so
        // equal to 0 means they start with it.
        EXPECT_EQ(stored.rfind(protect::EncryptedPageMarker, 0), 0u);
        // Every case's page holds "<p>", so finding none shows the page's text is not stored
        // readable.
        EXPECT_EQ(stored.find("<p>"), std::string::npos) << "page text stored in the clear";
    }
    const Shown shown = ShowStoredPage(stored);
    EXPECT_EQ(shown.questions, c.questions);
    // Only CommentOnTheFirstLineIsNeverRead has neither questions nor encryption, so its shown
    // text is left unchecked.
    if (!c.questions.empty() || c.encrypt) {
        EXPECT_EQ(shown.text, MeantText(c.page, c.commentLines));
    }
    for (const auto& line : c.inSummary) {
        // The appended "\n" makes each summary entry match a whole line, so in the encrypted LF
        // case "  page.html" is not satisfied by the longer line "  page.html (remembered as
        // "answers")".
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\n"
                                                                   << result.out;
    }
    for (const auto& part : c.warnings) {
        // Warnings are matched as parts anywhere in stderr, since a message may go on past the
        // expected text.
        EXPECT_NE(result.err.find(part), std::string::npos) << "missing: " << part << "\n" << result.err;
    }
    if (c.warnings.empty()) {
        // A case that expects no warning requires that stderr never contains the word "warning".
        EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
    }
}

// Test names come from the titles, so each title must be unique and made only of letters, digits
// and underscores, as GoogleTest requires of generated names.
INSTANTIATE_TEST_SUITE_P(Cases, PageProtectionTest, ::testing::ValuesIn(ProtectionCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Pages without password comments are stored as written, whatever their line ends; a password
// comment in a file that is not a page is never seen by the viewer.
TEST_F(BookToolTest, OtherFilesAreStoredAsWritten) {
    const std::string plain = "<p>a</p>\n<p>b</p>\n";
    const std::string notes = "<notes>\n<!-- PASSWORD=\"pw\" -->\n</notes>\n";
    WriteFileAndFolders(Source() + "/index.html", plain);
    WriteFileAndFolders(Source() + "/notes.xml", notes);
    const auto result = Build();
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    const auto files = ExtractOk(Book());
    // A page with no password comment comes back byte for byte as written.
    EXPECT_EQ(files.at("index.html"), plain);
    // The XML file keeps its password comment unmasked, because the viewer asks for passwords only
    // in pages.
    EXPECT_EQ(files.at("notes.xml"), notes);
    EXPECT_NE(
        result.err.find("warning: notes.xml holds a password comment, but the viewer asks for passwords "
                        "only in pages"),
        std::string::npos)
        << result.err;
    // The summary line heading password pages must not appear, since index.html has no comment and
    // notes.xml is not a page.
    EXPECT_EQ(result.out.find("asking for a password"), std::string::npos) << result.out;
}

TEST(BookToolHelp, EncryptIsNotCalledProtection) {
    const auto result = RunTool({"build", "--help"});
    EXPECT_NE(result.out.find("--encrypt hides pages from casual reading only"), std::string::npos)
        << result.out;
    // Both parts of the help text are needed: one tells what --encrypt does, the other that it is
    // no protection.
    EXPECT_NE(result.out.find("It is no protection"), std::string::npos) << result.out;
}

struct ExcludeCase {
    const char* title;
    std::vector<std::string> files;
    std::vector<std::string> excludes;
    // Names come from the std::map returned by ExtractOk, so they are in byte order:
    // "_static/basic.css" sorts before "index.html" because '_' (0x5F) is less than 'i' (0x69).
    std::vector<std::string> stored; // every file of the book, KESTRA.CFG aside
    std::vector<std::string> warnings;
};

void PrintTo(const ExcludeCase& c, std::ostream* os) {
    *os << c.title;
}

// In StarCrossesFolders "*.bak" also removes deep/er/b.bak, so "*" matches across "/"; in
// SphinxLeftovers a bare folder name leaves out everything beneath it.
const ExcludeCase ExcludeCases[] = {
    {"SphinxLeftovers",
     {"index.html", "_sources/index.rst.txt", "_sources/lib/os.rst.txt", ".buildinfo", ".doctrees/env.pickle",
      "lib/os.html", "_static/basic.css"},
     {"_sources", ".buildinfo", ".doctrees"},
     {"_static/basic.css", "index.html", "lib/os.html"},
     {}},
    {"StarCrossesFolders",
     {"index.html", "a.bak", "deep/er/b.bak", "deep/er/keep.html"},
     {"*.bak"},
     {"deep/er/keep.html", "index.html"},
     {}},
    {"FilesInsideAFolder",
     {"index.html", "drafts/one.html", "drafts/two.html"},
     {"drafts/*"},
     {"index.html"},
     {}},
    {"PatternThatMatchesNothing",
     {"index.html", "other.html"},
     {"nothing*"},
     {"index.html", "other.html"},
     {"warning: --exclude 'nothing*' matched nothing"}},
};

class ExcludeTest : public BookToolTest, public ::testing::WithParamInterface<ExcludeCase> {};

TEST_P(ExcludeTest, LeavesMatchingFilesOut) {
    const ExcludeCase& c = GetParam();
    for (const auto& file : c.files) {
        // Each file's content holds its own name, so no two files have the same bytes.
        WriteFileAndFolders(Source() + "/" + file, "<p>" + file + "</p>\n");
    }
    std::vector<std::string> options;
    for (const auto& glob : c.excludes) {
        // Each glob goes in as its own "--exclude GLOB" pair, so the option may be repeated.
        options.insert(options.end(), {"--exclude", glob});
    }
    const auto result = Build(options);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    std::vector<std::string> stored;
    // Map iteration is in sorted order, matching how each case's stored list is written.
    for (const auto& [name, bytes] : ExtractOk(Book())) {
        stored.push_back(name);
    }
    EXPECT_EQ(stored, c.stored);
    // No empty folder is left behind for what was excluded.
    const auto listing = RunTool({"list", Book()});
    // Checked for every case, though only FilesInsideAFolder has a drafts folder; there, leaving
    // out both files must not leave an empty "drafts/" entry in the listing.
    EXPECT_EQ(listing.out.find("drafts/"), std::string::npos) << listing.out;
    for (const auto& warning : c.warnings) {
        EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
    }
    if (c.warnings.empty()) {
        EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExcludeTest, ::testing::ValuesIn(ExcludeCases),
                         [](const auto& info) { return std::string(info.param.title); });

struct LinkCase {
    const char* title;
    std::map<std::string, std::string> files;
    std::vector<std::string> reported; // "file: 'reference' ..." as warned
    std::vector<std::string> notes;    // references that work only in another letter case
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.title;
}

// References resolve from the referring file's folder: "../img/paper.png" in style/main.css names
// img/paper.png, which is not among the files and so is reported, while "here.html#top" finds
// here.html once the fragment is dropped.
const LinkCase LinkCases[] = {
    {"EveryKindOfReference",
     {{"index.html",
       "<a href=\"gone.html\">x</a>\n<img src='img/none.png'>\n<td background=bg.gif>\n"
       "<div style=\"background: url(pics/none.jpg)\"></div>\n<a href=\"here.html#top\">ok</a>\n"},
      {"here.html", "<link rel=stylesheet href='style/main.css'>"},
      {"style/main.css", "@import \"more.css\";\nbody { background: url('../img/paper.png') }\n"}},
     {"index.html: 'gone.html' names no file of the book",
      "index.html: 'img/none.png' names no file of the book",
      "index.html: 'bg.gif' names no file of the book",
      "index.html: 'pics/none.jpg' names no file of the book",
      "style/main.css: 'more.css' names no file of the book",
      "style/main.css: '../img/paper.png' names no file of the book"},
     {}},
    {"WhatIsNotAFileOfTheBook",
     {{"index.html",
       "<a href=\"https://example.org/x.html\">w</a> <a href='mailto:a@b.c'>m</a>\n"
       "<a href=\"#part\">p</a> <a href=\"javascript:void(0)\">j</a> <img src=\"data:image/png;base64,AA\">\n"
       "<a href=\"index.html?x=1#y\">self</a>\n"}},
     {},
     {}},
    {"OtherLetterCaseWorks",
     {{"index.html", "<img src=\"IMG/Logo.PNG\"> <a href=\"sub\\page.HTML\">p</a>\n"},
      {"img/logo.png", "png"},
      {"sub/page.html", "<p>p</p>"}},
     {},
     {"index.html: 'IMG/Logo.PNG' finds its file only in another letter case",
      "index.html: 'sub\\page.HTML' finds its file only in another letter case"}},
    {"EveryLoadingAttributeIsChecked",
     {{"index.html",
       "<object data=gone.htm></object><img srcset=\"a.png 1x, none.png 2x\"><video "
       "poster=none2.png></video>\n"
       "<svg><image href=none3.png /></svg><link rel=icon href=none.ico><input type=image src=none4.gif>\n"},
      {"a.png", "png"}},
     {"index.html: 'gone.htm' names no file of the book", "index.html: 'none.png' names no file of the book",
      "index.html: 'none2.png' names no file of the book",
      "index.html: 'none3.png' names no file of the book", "index.html: 'none.ico' names no file of the book",
      "index.html: 'none4.gif' names no file of the book"},
     {}},
    // A page stored from Windows as "caf\xE9.htm" is written as "café.htm": reached by its name in
    // a UTF-8 page, escaped in UTF-8, escaped in its Windows-1252 byte, and by its Windows byte in a
    // page that declares no encoding (read as Windows-1252).
    {"WindowsNamesAsTheViewerResolvesThem",
     {{"index.html",
       "<meta charset=\"utf-8\"><a href=\"caf\xC3\xA9.htm\">1</a> <a href=\"caf%C3%A9.htm\">2</a>\n"
       "<a href=\"caf%E9.htm\">3</a> <a href=\"th%E9.htm\">4</a> <a href=\"caf\xE9.htm\">5</a>\n"},
      {"windows.html", "<a href=\"caf\xE9.htm\">6</a> <a href=\"CAF\xE9.HTM\">7</a>\n"},
      {"caf\xE9.htm", "<p>caf\xE9</p>"}},
     {"index.html: 'th%E9.htm' names no file of the book",
      "index.html: 'caf\xE9.htm' names no file of the book"},
     {"index.html: 'caf%E9.htm' finds its file only in another letter case or Windows-1252 spelling",
      "windows.html: 'CAF\xE9.HTM' finds its file only in another letter case"}},
    {"LeavingTheBook",
     {{"index.html", "<a href=\"../outside.html\">o</a> <img src=\"/usr/share/pixmaps/x.png\">\n"}},
     {"index.html: '../outside.html' leads outside the book",
      "index.html: '/usr/share/pixmaps/x.png' leads outside "
      "the book"},
     {}},
    {"EncryptedPagesAreCheckedToo",
     {{"index.html", "<p>x</p>\n"}, {"sealed.html", "<p>\n<a href=\"missing.html\">m</a>\n</p>\n"}},
     {"sealed.html: 'missing.html' names no file of the book"},
     {}},
};

class LinkCheckTest : public BookToolTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkCheckTest, BrokenReferencesAreWarnedAndStopAStrictBuild) {
    const LinkCase& c = GetParam();
    for (const auto& [name, text] : c.files) {
        WriteFileAndFolders(Source() + "/" + name, text);
    }
    // Every case, even one without sealed.html, builds with "--encrypt sealed.html"; the assert
    // below requires those builds to succeed too.
    const auto warned = Build({"--encrypt", "sealed.html"});
    ASSERT_EQ(warned.exitCode, 0) << Describe(warned);
    for (const auto& problem : c.reported) {
        // The "warning: " prefix and trailing "\n" require each problem as a whole line of its
        // own.
        EXPECT_NE(warned.err.find("warning: " + problem + "\n"), std::string::npos)
            << "missing: " << problem << "\n"
            << warned.err;
    }
    for (const auto& note : c.notes) {
        EXPECT_EQ(warned.err.find(note), std::string::npos) << "mentioned without --strict:\n" << warned.err;
    }
    // Removing the first book makes the existence checks below tell only what the strict build
    // wrote.
    fs::remove(Book());

    const auto strict = Build({"--strict", "--encrypt", "sealed.html"});
    for (const auto& problem : c.reported) {
        // Under --strict the same problems come back as "error: " lines, and the letter-case notes
        // appear only in this mode.
        EXPECT_NE(strict.err.find("error: " + problem + "\n"), std::string::npos) << strict.err;
    }
    for (const auto& note : c.notes) {
        EXPECT_NE(strict.err.find("note: " + note), std::string::npos) << strict.err;
    }
    // Notes alone do not stop a strict build: OtherLetterCaseWorks has notes but no reported
    // problems and must still write the book.
    if (c.reported.empty()) {
        EXPECT_EQ(strict.exitCode, 0) << Describe(strict);
        EXPECT_TRUE(fs::exists(Book()));
    } else {
        EXPECT_EQ(strict.exitCode, 1) << Describe(strict);
        // The count follows the case's reported list, e.g. EveryKindOfReference reports six, so "6
        // broken reference" must appear.
        EXPECT_NE(strict.err.find(std::to_string(c.reported.size()) + " broken reference"), std::string::npos)
            << strict.err;
        EXPECT_FALSE(fs::exists(Book())) << "a strict build with broken references wrote the book";
        // Out() is never made in this test and the first book was removed, so anything besides src
        // is something the failed strict build left behind.
        for (const auto& item : fs::directory_iterator(scratch_.Path())) {
            EXPECT_EQ(item.path().filename(), "src") << "left behind: " << item.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkCheckTest, ::testing::ValuesIn(LinkCases),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
} // namespace vellumark::testing
