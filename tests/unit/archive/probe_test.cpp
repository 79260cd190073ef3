// The extraction as the viewer runs it: a real program finds a book appended to its own
// executable file. And no built program may carry the signature itself, or the locator would take
// that copy for the start of the book.

#include "archive/extract.h"
#include "archive/find_pattern.h"
#include "support/private_folder.h"
#include "support/viewer_mark.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"
#include "test_support/process_runner.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::StoredEntry;

using Strings = std::vector<std::string>;

// Fields are filled from the probe's tagged output lines. The start default of -2 differs from the
// -1 the probe prints when it finds no book, so a missing START line cannot pass for "no book".
struct ProbeOutput {
    int exitCode = -1;
    std::string root;
    std::int64_t start = -2;
    // Each entry is the text after "BOX ", for example "Archive error..|Error retreiving
    // filename.", compared verbatim.
    Strings boxes;
    Strings items;
};

// Each run gets TMPDIR set to this fixture's own tmp folder, so the probe's private folder appears
// where a test can inspect it and prove it was removed.
class ProbeProcess : public testing::ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // The folder must exist before any run, because TMPDIR points the probe at it.
        testing::MakeFolder(Tmp());
    }

    std::string Tmp() const { return dir / "tmp"; }

    // A copy of the probe with the archive appended, as the book tool makes a book of the viewer.
    std::string ProbeBook(const std::string& archive) {
        std::string path = dir / "probe-book";
        // The archive begins exactly at the old end of the probe's file, so its offset equals the
        // probe's size, which the first test checks against START.
        testing::WriteFile(path, testing::ReadFile(VELLUMARK_PROBE_EXE) + archive);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // With keep set the probe gets --keep. Each stdout line must carry one of four tags; any other
    // line records a non-fatal failure and parsing goes on.
    ProbeOutput Run(const std::string& program, bool keep) {
        const auto run = testing::RunProcess(keep ? Strings{program, "--keep"} : Strings{program}, "", "",
                                             {"TMPDIR=" + Tmp()});
        ProbeOutput out;
        out.exitCode = run.exitCode;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("ROOT ")) {
                // Callers append names directly to root, as in out.root + "index.htm", so the
                // printed root ends with its separator.
                out.root = line.substr(5);
            } else if (line.starts_with("START ")) {
                // std::stoll throws on a value that is not a number, which ends the test with an
                // error rather than a silent default.
                out.start = std::stoll(line.substr(6));
            } else if (line.starts_with("BOX ")) {
                out.boxes.push_back(line.substr(4));
            } else if (line.starts_with("ITEM ")) {
                out.items.push_back(line.substr(5));
            } else {
                ADD_FAILURE() << "unexpected output: " << line;
            }
        }
        return out;
    }
};

// The zip mixes deflated and stored entries, an explicit folder entry and names in different
// letter cases, as a book made on the viewer's platform may.
TEST_F(ProbeProcess, FindsTheBookAppendedToItselfAndExtractsIt) {
    const std::string page = testing::BookLikeText(120000, 11);
    const std::string logo = testing::RandomBytes(5000, 12);
    const std::string archive = testing::BuildZip({
        DeflatedEntry("index.htm", "<html>start</html>"),
        StoredEntry("book/KESTRA.CFG", "[HTML]\r\nFirst=index.htm\r\n"),
        StoredEntry("Book/Images/", ""),
        StoredEntry("Book/Images/Logo.GIF", logo),
        DeflatedEntry("Book/Chapter.htm", page, 9),
    });
    const std::string program = ProbeBook(archive);
    const auto out = Run(program, true);
    ASSERT_EQ(out.exitCode, 0);
    // Equal to the probe's size: the locator found the archive where ProbeBook appended it, not at
    // some earlier match inside the program.
    EXPECT_EQ(out.start, static_cast<std::int64_t>(testing::ReadFile(VELLUMARK_PROBE_EXE).size()));
    EXPECT_TRUE(out.boxes.empty());
    // The listing shows the entry stored as "book/KESTRA.CFG" coming out as "KESTRA.CFG" at the
    // root, while the "Book/" entries keep their folder.
    EXPECT_EQ(out.items, (Strings{"index.htm", "KESTRA.CFG", "Book/Images/", "Book/Images/Logo.GIF",
                                  "Book/Chapter.htm"}));
    ASSERT_TRUE(out.root.starts_with(Tmp() + "/vellumark-")) << out.root;
    struct stat st {};
    ASSERT_EQ(::stat(out.root.c_str(), &st), 0);
    // Only the owner may read, write or enter the private folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(testing::ReadFile(out.root + "index.htm"), "<html>start</html>");
    EXPECT_EQ(testing::ReadFile(out.root + "KESTRA.CFG"), "[HTML]\r\nFirst=index.htm\r\n");
    // Comparing with == inside EXPECT_TRUE stops a failure from printing thousands of binary
    // bytes.
    EXPECT_TRUE(testing::ReadFile(out.root + "Book/Images/Logo.GIF") == logo);
    EXPECT_TRUE(testing::ReadFile(out.root + "Book/Chapter.htm") == page);
    // The folder kept by --keep is removed here, so the second run starts from an empty tmp
    // folder, as the check after it needs.
    EXPECT_TRUE(support::RemovePrivateFolder(out.root));

    // Run again without --keep: the files, their folders and the private folder all go.
    const auto again = Run(program, false);
    EXPECT_EQ(again.exitCode, 0);
    // The second run still lists all five entries; only the cleanup differs.
    EXPECT_EQ(again.items.size(), 5u);
    EXPECT_TRUE(testing::ListTree(Tmp()).empty());
}

// The bare probe, with nothing appended.
TEST_F(ProbeProcess, WithoutABookNothingIsExtractedAndNothingShown) {
    const auto out = Run(VELLUMARK_PROBE_EXE, false);
    ASSERT_EQ(out.exitCode, 0);
    // START -1 is the probe's report that the locator found no archive.
    EXPECT_EQ(out.start, -1);
    EXPECT_TRUE(out.items.empty());
    EXPECT_TRUE(out.boxes.empty());
    EXPECT_TRUE(testing::ListTree(Tmp()).empty());
}

// Extraction stops at the entry with an empty name: "a.htm" before it is written, "b.htm" after it
// is not, and one message is shown.
TEST_F(ProbeProcess, ShowsTheMessageForAnEmptyName) {
    const auto out = Run(ProbeBook(testing::BuildZip({DeflatedEntry("a.htm", "aaaa"), StoredEntry("", "x"),
                                                      StoredEntry("b.htm", "b")})),
                         false);
    EXPECT_EQ(out.items, (Strings{"a.htm"}));
    EXPECT_EQ(out.boxes, (Strings{"Archive error..|Error retreiving filename."}));
}

// The book is built by the zip program, with -D so it holds no folder entries. The listing
// therefore has "pages/two.htm" but no "pages/".
TEST_F(ProbeProcess, OpensABookMadeWithInfoZip) {
    const std::string src = dir / "src";
    testing::MakeFolder(src + "/pages");
    const std::string page = testing::BookLikeText(40000, 5);
    testing::WriteFile(src + "/index.htm", page);
    testing::WriteFile(src + "/pages/two.htm", "second page");
    testing::WriteFile(src + "/KESTRA.CFG", "[Window]\r\n");
    // The names are given relative to src, the folder the command runs in, so the archive stores
    // them without that prefix.
    ASSERT_EQ(testing::RunProcess(
                  {"zip", "-9", "-D", "-q", "-r", dir / "book.zip", "index.htm", "pages", "KESTRA.CFG"}, src)
                  .exitCode,
              0);
    const auto out = Run(ProbeBook(testing::ReadFile(dir / "book.zip")), true);
    // Items come out in the order zip was given them.
    EXPECT_EQ(out.items, (Strings{"index.htm", "pages/two.htm", "KESTRA.CFG"}));
    EXPECT_TRUE(testing::ReadFile(out.root + "index.htm") == page);
    EXPECT_EQ(testing::ReadFile(out.root + "pages/two.htm"), "second page");
    support::RemovePrivateFolder(out.root);
}

// Every program is searched for the signature with its first two bytes in each of their four
// letter-case spellings.
TEST(BuiltPrograms, HoldNoCopyOfTheSignature) {
    const std::string signature = testing::SignatureBytes();
    Strings programs = {VELLUMARK_PROBE_EXE, VELLUMARK_BOOK_TOOL_EXE};
#ifdef VELLUMARK_VIEWER_EXE
    programs.push_back(VELLUMARK_VIEWER_EXE);
#endif
    for (const auto& program : programs) {
        SCOPED_TRACE(program);
        const std::string bytes = testing::ReadFile(program);
        // The size check stops a missing or empty file from passing the search by having nothing
        // to search.
        ASSERT_GT(bytes.size(), 1000u);
        for (const char* pk : {"PK", "Pk", "pK", "pk"}) {
            std::string variant = signature;
            variant.replace(0, 2, pk);
            EXPECT_EQ(std::search(bytes.begin(), bytes.end(), variant.begin(), variant.end()), bytes.end())
                << pk;
        }
        // And the locator agrees: nothing to find before a book is appended.
        ExtractionState state;
        state.SourceExe = program;
        // -1 is the locator's "not found" on the bare program.
        EXPECT_EQ(LocateAttachedArchive(state, true), -1);
    }
}

// The book tool appends books only to programs that carry the viewer's mark; it must not carry the
// mark itself, or it would take itself for a viewer.
TEST(BuiltPrograms, OnlyViewersCarryTheViewerMark) {
    const std::string mark = support::ViewerMark();
    // A mark this short could occur by chance in any program, so its length is checked before its
    // absence means anything.
    ASSERT_GT(mark.size(), 16u);
    Strings viewers = {VELLUMARK_PROBE_EXE};
#ifdef VELLUMARK_VIEWER_EXE
    viewers.push_back(VELLUMARK_VIEWER_EXE);
#endif
    for (const auto& program : viewers) {
        SCOPED_TRACE(program);
        // FindPatternInFile returns an offset of 0 or more when the mark is present and -1 when it
        // is absent.
        EXPECT_GE(FindPatternInFile(program, mark, 1), 0);
    }
    EXPECT_EQ(FindPatternInFile(VELLUMARK_BOOK_TOOL_EXE, mark, 1), -1);
}

} // namespace
} // namespace vellumark::archive
