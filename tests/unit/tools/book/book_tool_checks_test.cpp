// What the book tool checks for an author: the page a book opens on, configuration mistakes, where
// the viewer password comes from, what list tells before shipping, and damaged books.

#include "app/book_config_keys.h"
#include "protect/scrambler.h"
#include "support/profile_reader.h"
#include "support/version.h"
#include "tools/book/book_tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

// One case of which page a book opens on: files written into the source, build options, the First
// value the probe output is matched against, and the page expected.
struct FirstPageCase {
    const char* title;
    std::vector<std::string> files;
    std::vector<std::string> options;
    const char* first; // the First value in effect
    const char* opensOn;
};

// Gives gtest the case title to print instead of a dump of the struct's bytes.
void PrintTo(const FirstPageCase& c, std::ostream* os) {
    *os << c.title;
}

// The viewer opens the last entry whose path holds First; sorted by name, a sub-folder's index.html
// would come after the root one and win.
const FirstPageCase FirstPageCases[] = {
    {"RootIndexOverSubFolders",
     {"index.html", "a/index.html", "library/index.html", "whatsnew/index.html", "z/deep/index.html"},
     {},
     "index.html",
     "index.html"},
    {"ShallowestThenShortest",
     {"guide/index.html", "zz/index.html", "guide/deeper/index.html", "intro.html"},
     {},
     "index.html",
     "zz/index.html"},
    {"LongerNamesHoldingTheValue",
     {"index.html.bak.html", "old-index.html", "index.html"},
     {},
     "index.html",
     "index.html"},
    {"FirstFromTheSetting",
     {"index.html", "a/start.htm", "start.htm"},
     {"--set", "HTML.First=start.htm"},
     "start.htm",
     "start.htm"},
    {"FirstNamedExactly",
     {"index.html", "a/index.html", "whatsnew/index.html"},
     {"--first", "./whatsnew/index.html"},
     "whatsnew/index.html",
     "whatsnew/index.html"},
    {"TheOnlyFileIsAlsoTheFirstEntry", {"index.html"}, {}, "index.html", "index.html"},
};

class FirstPageOrderTest : public BookToolTest, public ::testing::WithParamInterface<FirstPageCase> {};

TEST_P(FirstPageOrderTest, TheIntendedPageIsTheLastMatch) {
    const FirstPageCase& c = GetParam();
    // Each file holds its own name, so no two pages have equal content.
    for (const auto& name : c.files) {
        WriteFileAndFolders(Source() + "/" + name, "<p>" + name + "</p>");
    }
    const auto built = Build(c.options);
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    // The build report, the list output and the probe run below must all name the same page.
    EXPECT_NE(built.out.find(std::string("opens on ") + c.opensOn), std::string::npos) << built.out;

    const auto listed = RunTool({"list", Book()});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    EXPECT_NE(listed.out.find(std::string("Opens on: ") + c.opensOn + "\n"), std::string::npos) << listed.out;

    // The program carrying the book extracts it as the viewer does; its last matching item is the page.
    const auto run = RunProcess({Book()});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    // lastMatch stays empty when no item matches, which then fails the final check.
    std::string lastMatch;
    // Walks every "ITEM <path>" line of the output; at + 5 skips "ITEM ".
    for (std::size_t at = run.out.find("ITEM "); at != std::string::npos;
         at = run.out.find("ITEM ", at + 5)) {
        // Takes everything up to the next newline, so "ITEM a/b.htm\n" gives "a/b.htm".
        const std::string item = run.out.substr(at + 5, run.out.find('\n', at) - at - 5);
        // A plain substring test, so "index.html" also matches "a/index.html" and
        // "old-index.html". The leading '/' lets a First value that starts with '/' match a file
        // at the root.
        if (("/" + item).find(c.first) != std::string::npos) {
            lastMatch = item;
        }
    }
    EXPECT_EQ(lastMatch, c.opensOn) << run.out;
}

// Each instance is named after its title, giving names such as
// Cases/FirstPageOrderTest.TheIntendedPageIsTheLastMatch/RootIndexOverSubFolders.
INSTANTIATE_TEST_SUITE_P(Cases, FirstPageOrderTest, ::testing::ValuesIn(FirstPageCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(BookToolTest, SeveralMatchesAreCountedInTheReport) {
    // Three paths hold index.html, so the report must count 3 matches.
    for (const char* name : {"index.html", "a/index.html", "b/index.html"}) {
        WriteFileAndFolders(Source() + "/" + name, "x");
    }
    const auto built = Build();
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    EXPECT_NE(
        built.out.find("opens on index.html (HTML.First 'index.html' matches 3 files; this one is stored "
                       "last, so it wins)"),
        std::string::npos)
        << built.out;
}

// The author's own configuration file may hold keys for other tools: the viewer ignores them, so the
// build goes on and says what it noticed.
TEST_F(BookToolTest, MistakesInTheFoldersConfigurationAreWarnedAbout) {
    WriteFileAndFolders(Source() + "/index.html", "x");
    // One misspelt key, a width that is not a number, a Sizeable that is not 0 or 1, an unknown
    // section, and two [Buttons] keys that should pass.
    WriteFileAndFolders(Source() + "/kestra.cfg",
                        "[Window]\r\nCaptoin=Mine\r\nWidth=wide\r\nSizeable=no\r\n[Extra]\r\nA=1\r\n"
                        "[Buttons]\r\nBack=0\r\nBackText=Previous\r\n");
    const auto built = Build();
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    for (const char* warning : {
             "warning: kestra.cfg: unknown key Window.Captoin (nearest known key: Window.Caption); the "
             "viewer "
             "ignores it",
             "warning: kestra.cfg: Window.Width must be a whole number (such as 800, $320 or 0x320), not "
             "'wide'",
             "warning: kestra.cfg: Window.Sizeable must be 0 or 1, not 'no'",
             "warning: kestra.cfg: unknown section [Extra]",
         }) {
        EXPECT_NE(built.err.find(warning), std::string::npos) << warning << "\n" << built.err;
    }
    // No message may name Back, so the known [Buttons] keys draw no warning at all.
    EXPECT_EQ(built.err.find("Back"), std::string::npos) << built.err;
}

// The tool knows exactly the keys the viewer reads: a configuration naming each of them, with a
// value of its kind, draws no warning, while a key the viewer does not read does.
TEST_F(BookToolTest, TheToolKnowsEveryKeyTheViewerReads) {
    WriteFileAndFolders(Source() + "/index.html", "x");
    std::string config;
    std::string section;
    // One line per key the viewer reads, with a section header whenever the section changes. Keys
    // of one section that are not listed together just get their header again.
    for (const auto& key : app::BookConfigKeys()) {
        if (key.section != section) {
            section = key.section;
            config += "[" + section + "]\r\n";
        }
        // "1" is valid for both Size and Flag keys; every other kind gets a page name.
        const bool number = key.kind == app::ValueKind::Size || key.kind == app::ValueKind::Flag;
        config += key.key + "=" + (number ? "1" : "index.html") + "\r\n";
    }
    // The only key the viewer does not read, so it should be the one warning.
    config += "[Menu]\r\nZoomInText=Bigger\r\n";
    WriteFileAndFolders(Source() + "/kestra.cfg", config);
    const auto built = Build();
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    EXPECT_NE(built.err.find("unknown key Menu.ZoomInText"), std::string::npos) << built.err;
    // The first and last "warning: kestra.cfg:" fall at the same place only when exactly one such
    // warning was printed; the check above rules out none.
    EXPECT_EQ(built.err.find("warning: kestra.cfg:"), built.err.rfind("warning: kestra.cfg:")) << built.err;
}

struct PasswordCase {
    const char* title;
    std::string fileText;             // written to the scratch file "pw"
    std::vector<std::string> options; // "{F}" is the file
    // When true, the scratch file is also handed to RunTool for the "-" cases, so the tool can
    // read the password from standard input.
    bool fromStdin;
    const char* expected;
    bool warnsAboutCommandLine;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.title;
}

const PasswordCase PasswordCases[] = {
    {"FromAFile", "Open Sesame\n", {"--password-file", "{F}"}, false, "Open Sesame", false},
    {"FromAFileWithCrLfAndMoreLines",
     "Open Sesame\r\nnot this\r\n",
     {"--password-file", "{F}"},
     false,
     "Open Sesame",
     false},
    {"FromStandardInput", "Open Sesame\nnot this\n", {"--password", "-"}, true, "Open Sesame", false},
    {"FromStandardInputWithoutLineEnd", "Open Sesame", {"--password", "-"}, true, "Open Sesame", false},
    {"OnTheCommandLine", "", {"--password", "Open Sesame"}, false, "Open Sesame", true},
};

class PasswordSourceTest : public BookToolTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordSourceTest, StoresThePasswordScrambled) {
    const PasswordCase& c = GetParam();
    WriteFileAndFolders(Source() + "/index.html", "x");
    const std::string file = scratch_ / "pw";
    WriteFileAndFolders(file, c.fileText);
    std::vector<std::string> args{"build", Source(), "-o", Book(), "--viewer", Probe};
    for (const auto& option : c.options) {
        // "{F}" becomes the scratch file's path; every other option goes through as written.
        args.push_back(option == "{F}" ? file : option);
    }
    const auto built = RunTool(args, c.fromStdin ? file : "");
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    // Only a password given on the command line may draw the warning about other users.
    EXPECT_EQ(built.err.find("visible to other users") != std::string::npos, c.warnsAboutCommandLine)
        << built.err;

    ASSERT_EQ(RunTool({"extract", Book(), "-C", Out()}).exitCode, 0);
    support::ProfileReader reader(Out() + "/KESTRA.CFG");
    // The password read back must be just the first line of the file or input, without its CR or
    // LF.
    EXPECT_EQ(protect::UnscrambleValue(reader.ReadString("Security", "Password", "")), c.expected);
    // The plain password must appear nowhere in the book's bytes.
    EXPECT_EQ(ReadFile(Book()).find(c.expected), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordSourceTest, ::testing::ValuesIn(PasswordCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(BookToolTest, ListShowsWhatAnAuthorChecksBeforeShipping) {
    WriteFileAndFolders(Source() + "/index.html", "<p>open</p>\r\n");
    WriteFileAndFolders(Source() + "/sealed/letter.htm", "<p>secret</p>\r\n");
    WriteFileAndFolders(Source() + "/sealed/other.txt", "secret too\r\n");
    WriteFileAndFolders(scratch_ / "pw", "sesame\n");
    // Only entries under sealed/ are encrypted, and the password comes from a file.
    BuildOk({"--encrypt", "sealed/*", "--password-file", scratch_ / "pw"});

    const auto listed = RunTool({"list", Book()});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    // Each encrypted entry carries the mark, and index.html is listed without one.
    EXPECT_NE(listed.out.find(" sealed/letter.htm  [encrypted page]\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(" sealed/other.txt  [encrypted page]\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(" index.html\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Encrypted pages: 2\nViewer password: yes\nOpens on: index.html\n"),
              std::string::npos)
        << listed.out;

    // A rebuild without sealed/ and without password options must report no encrypted pages and no
    // viewer password.
    fs::remove_all(Source() + "/sealed");
    BuildOk();
    const auto plain = RunTool({"list", Book()});
    ASSERT_EQ(plain.exitCode, 0) << Describe(plain);
    EXPECT_NE(plain.out.find("Encrypted pages: 0\nViewer password: no\nOpens on: index.html\n"),
              std::string::npos)
        << plain.out;
}

// A book made elsewhere may open on nothing: list says so.
TEST_F(BookToolTest, ListSaysWhenTheBookOpensOnNoPage) {
    WriteFileAndFolders(Source() + "/start.htm", std::string(300, 's'));
    // Zipped from inside Source with -D, so entry paths are relative and no folder entries are
    // made. No entry holds index.html, so the default First matches nothing.
    const auto zipped = RunProcess({"zip", "-9", "-D", "-r", "-q", scratch_ / "plain.zip", "."}, Source());
    ASSERT_EQ(zipped.exitCode, 0) << Describe(zipped);
    // The book is the probe program's bytes followed by the archive.
    WriteFileAndFolders(Book(), ReadFile(Probe) + ReadFile(scratch_ / "plain.zip"));
    const auto listed = RunTool({"list", Book()});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    EXPECT_NE(listed.out.find("Opens on: no page of the book (HTML.First 'index.html' matches no entry)"),
              std::string::npos)
        << listed.out;
}

struct DamageCase {
    const char* title;
    // Makes the damaged book from the sound one; `start` is where the archive begins.
    std::string (*damage)(const std::string& book, std::size_t start);
    const char* message; // "{B}" is the book's path
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.title;
}

// Steps back over the 30-byte fixed part of the local header, taking the first occurrence of the
// name after start as that header's name field.
std::size_t LocalHeaderOf(const std::string& book, std::size_t start, const std::string& name) {
    return book.find(name, start) - 30;
}

// Position of the first central directory record signature after start.
std::size_t CentralDirectory(const std::string& book, std::size_t start) {
    return book.find(std::string("PK\x01\x02", 4), start);
}

// The sound book holds a.htm (deflated, the first entry), b.htm and c.htm, in this order.
const DamageCase DamageCases[] = {
    {"CutInTheLastEntrysData",
     [](const std::string& book, std::size_t start) {
         // Keeps the 30-byte header, the 5-byte name and 100 bytes of c.htm's data, so the file
         // ends inside that data.
         return book.substr(0, LocalHeaderOf(book, start, "c.htm") + 30 + 5 + 100);
     },
     "{B}: entry c.htm is cut short by the end of the file: the book is truncated"},
    {"CutInAHeader",
     [](const std::string& book, std::size_t start) {
         // Ends the file 12 bytes into b.htm's 30-byte header.
         return book.substr(0, LocalHeaderOf(book, start, "b.htm") + 12);
     },
     "is cut short by the end of the file: the book is truncated"},
    {"CentralDirectoryLost",
     [](const std::string& book, std::size_t start) { return book.substr(0, CentralDirectory(book, start)); },
     "{B}: the archive ends after entry c.htm without its central directory: the book is truncated"},
    {"HeaderOverwritten",
     [](const std::string& book, std::size_t start) {
         std::string damaged = book;
         // Overwrites the 4-byte signature of b.htm's header.
         damaged.replace(LocalHeaderOf(book, start, "b.htm"), 4, "JUNK");
         return damaged;
     },
     "{B}: neither an entry header nor the central directory at byte"},
    {"DeflatedDataBroken",
     [](const std::string& book, std::size_t start) {
         // The first block header of a.htm's stream: type 3 is reserved.
         std::string damaged = book;
         // 0x07 sets the final-block bit and block type bits 11, which is type 3.
         damaged[LocalHeaderOf(book, start, "a.htm") + 30 + 5] = '\x07';
         return damaged;
     },
     "damaged entry: a.htm"},
};

class DamagedBookTest : public BookToolTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBookTest, ListAndExtractFailNamingWhereItBreaks) {
    const DamageCase& c = GetParam();
    // a.htm repeats one byte so it deflates, while b.htm and c.htm are noise with different seeds.
    WriteFileAndFolders(Source() + "/a.htm", std::string(3000, 'a'));
    WriteFileAndFolders(Source() + "/b.htm", NoiseBytes(2000, 7));
    WriteFileAndFolders(Source() + "/c.htm", NoiseBytes(2000, 8));
    // Info-ZIP's zip, without extra fields, so that each entry's data follows its name.
    const auto zipped = RunProcess(
        {"zip", "-9", "-D", "-X", "-q", scratch_ / "pages.zip", "a.htm", "b.htm", "c.htm"}, Source());
    ASSERT_EQ(zipped.exitCode, 0) << Describe(zipped);
    const std::string program = ReadFile(Probe);
    // Damage is applied to program plus archive, with the program's size as where the archive
    // starts.
    WriteFileAndFolders(Book(), c.damage(program + ReadFile(scratch_ / "pages.zip"), program.size()));

    std::string message = c.message;
    // Only the first "{B}" is replaced; each message holds at most one.
    if (const auto at = message.find("{B}"); at != std::string::npos) {
        message.replace(at, 3, Book());
    }
    const auto listed = RunTool({"list", Book()});
    // list and extract must both fail with exit code 1 and name the same damage.
    EXPECT_EQ(listed.exitCode, 1) << Describe(listed);
    EXPECT_NE(listed.err.find(message), std::string::npos) << Describe(listed);
    const auto extracted = RunTool({"extract", Book(), "-C", Out()});
    EXPECT_EQ(extracted.exitCode, 1) << Describe(extracted);
    EXPECT_NE(extracted.err.find(message), std::string::npos) << Describe(extracted);
    // A search of a damaged book must not read as "no page holds it".
    const auto searched = RunTool({"search", Book(), "no such phrase"});
    // search fails with 2, so a damaged book is not mistaken for one where nothing was found.
    EXPECT_EQ(searched.exitCode, 2) << Describe(searched);
    EXPECT_NE(searched.err.find(message), std::string::npos) << Describe(searched);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedBookTest, ::testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(BookToolVersion, PrintsTheProjectsVersion) {
    const auto result = RunTool({"--version"});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    // The output must be exactly "vellumark-book", a space, VELLUMARK_VERSION and a newline.
    EXPECT_EQ(result.out, std::string("vellumark-book ") + VELLUMARK_VERSION + "\n");
}

} // namespace
} // namespace vellumark::testing
