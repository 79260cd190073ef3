/*
 * Exercises extraction of a zip archive appended to a program file. Each test writes such a book
 * through the fixture, extracts or lists it, and checks the items recorded in the state, the files
 * and folders left in the extraction folder, the message boxes shown and the fields of the
 * returned result. The parameterized ExtractLayout table covers how entry names become paths
 * (separators, letter case, code page conversion, refused climbing names, over-long or empty
 * names) and how odd entries are written. The Extraction tests cover locating the archive start,
 * reporting problems through the result and the seams, CRC verification, progress and stop
 * callbacks, truncated books and the listing mode that walks entries without writing.
 */
#include "archive/extract.h"
#include "archive/extraction_seams.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::ListTree;
using testing::StoredEntry;
using testing::ZipEntry;

using Strings = std::vector<std::string>;

// Takes the entry by value, applies the change to that copy and returns it, so a table row can
// alter one header field of a freshly built entry in place; the captureless lambdas in the cases
// convert to this function pointer.
ZipEntry With(ZipEntry e, void (*change)(ZipEntry&)) {
    change(e);
    return e;
}

// Every case's archive starts with this entry, deflated with the flags the locator looks for.
const std::string kLeadText = "<html><body>Home page of the book</body></html>";
// The listing test expects this entry to report method 8 and flags 2, and every layout case
// expects it back as index.htm holding kLeadText.
ZipEntry LeadEntry() {
    return DeflatedEntry("index.htm", kLeadText, 9);
}

// One row of the parameterized table. In tree, files read "path=size" and folders read "path/",
// the same form the test builds for index.htm before comparing with ListTree.
struct LayoutCase {
    const char* what;
    std::vector<ZipEntry> entries; // after the lead entry
    Strings items;                 // after "index.htm"
    Strings tree;                  // the extraction folder afterwards, besides "index.htm"
    Strings boxes = {};            // "title|text"
    std::string trailer = {};      // bytes after the archive's central directory
};

// GoogleTest calls this overload when it prints a parameter, so a failure names the case by its
// description instead of dumping its entries byte by byte.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

// Combines the archive fixture, whose temporary folder, state, message boxes and WriteBook and
// Extract helpers the tests use, with a LayoutCase parameter.
class ExtractLayout : public testing::ArchiveFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ExtractLayout, WritesTheEntriesWhereTheyBelong) {
    const LayoutCase& c = GetParam();
    // The lead entry always comes first, so in every case the archive start checked below is the
    // end of the program bytes.
    std::vector<ZipEntry> entries{LeadEntry()};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    const std::string program = testing::FakeProgramBytes();
    // The trailer is appended after the built archive, so bytes following the central directory
    // end up inside the book.
    const auto result = Extract(WriteBook(testing::BuildZip(entries) + c.trailer, program));

    EXPECT_EQ(result.archiveStart, static_cast<std::int64_t>(program.size()));
    Strings items{"index.htm"};
    items.insert(items.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(Items(), items);
    Strings tree = c.tree;
    // index.htm is always written with the lead text's size. The expected tree is sorted because
    // the test compares it directly with ListTree's output.
    tree.push_back("index.htm=" + std::to_string(kLeadText.size()));
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(ListTree(Root()), tree);
    Strings shown;
    // Each shown box is turned into "title|text" for comparison, and every one must be an error
    // with only an OK button.
    for (const auto& box : boxes.shown) {
        shown.push_back(box.title + "|" + box.text);
        EXPECT_EQ(box.kind, ui::MessageKind::Error);
        EXPECT_EQ(box.buttons, ui::MessageButtons::Ok);
    }
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(Extracted("index.htm"), kLeadText);
    // The temporary folder holds the book file, the extraction folder and whatever is inside it,
    // hence two more entries than the extraction tree. Any file written beside them, outside the
    // extraction folder, would raise the count.
    EXPECT_EQ(ListTree(dir.Path()).size(), tree.size() + 2) << "only the book and the folder beside it";
}

// 200 bytes, a separator and 57 more give a name of exactly 258 bytes. kLong259 is one byte
// longer, so the pair sits on each side of the length limit that the over-long case tests.
const std::string kLong258 = std::string(200, 'c') + "/" + std::string(57, 'd');
const std::string kLong259 = std::string(200, 'c') + "/" + std::string(58, 'd');

// Each case's test name is built from its description by the generator at the end. GoogleTest
// rejects duplicate names, so descriptions must stay distinct after that conversion.
INSTANTIATE_TEST_SUITE_P(
    Archive, ExtractLayout,
    ::testing::Values(
        LayoutCase{"configuration file goes to the root whatever its folder",
                   {StoredEntry("book/KESTRA.CFG", "[A]"), StoredEntry("docs/kestra.cfg", "b"),
                    StoredEntry("OLDKESTRA.CFG.BAK", "c"), StoredEntry("x\\Kestra.Cfg", "dd")},
                   {"KESTRA.CFG", "kestra.cfg", "OLDKESTRA.CFG.BAK", "Kestra.Cfg"},
                   {"KESTRA.CFG=3", "kestra.cfg=1", "OLDKESTRA.CFG.BAK=1", "Kestra.Cfg=2"}},
        LayoutCase{"folders keep their stored letter case",
                   {StoredEntry("Book/Images/Logo.GIF", "GIF89a")},
                   {"Book/Images/Logo.GIF"},
                   {"Book/", "Book/Images/", "Book/Images/Logo.GIF=6"}},
        LayoutCase{"folder entry makes the folder and no file",
                   {StoredEntry("images/", ""), StoredEntry("next.htm", "n")},
                   {"images/", "next.htm"},
                   {"images/", "next.htm=1"}},
        LayoutCase{"empty stored entry", {StoredEntry("empty.txt", "")}, {"empty.txt"}, {"empty.txt=0"}},
        LayoutCase{"unknown method gives an empty file and the walk goes on",
                   {With(StoredEntry("bz.txt", "xxxx"), [](ZipEntry& e) { e.method = 12; }),
                    StoredEntry("after.txt", "ok")},
                   {"bz.txt", "after.txt"},
                   {"after.txt=2", "bz.txt=0"}},
        LayoutCase{
            "extra field of 28 bytes is skipped",
            {With(StoredEntry("extra.txt", "data"), [](ZipEntry& e) { e.extra = std::string(28, 'E'); }),
             StoredEntry("next.txt", "n")},
            {"extra.txt", "next.txt"},
            {"extra.txt=4", "next.txt=1"}},
        LayoutCase{
            "a zero byte cuts the name", {StoredEntry(std::string("ab\0cd", 5), "z")}, {"ab"}, {"ab=1"}},
        LayoutCase{"00 00 00 50 is a header too",
                   {With(StoredEntry("odd.txt", "odd"), [](ZipEntry& e) { e.signature = 0x50000000; })},
                   {"odd.txt"},
                   {"odd.txt=3"}},
        LayoutCase{"the central directory ends the walk",
                   {StoredEntry("last.txt", "l")},
                   {"last.txt"},
                   {"last.txt=1"},
                   {},
                   testing::BuildZip({StoredEntry("late.txt", "x")}, false)},
        LayoutCase{"backslashes separate folders too",
                   {StoredEntry("Dir\\Sub\\f.txt", "f"), StoredEntry("Dir/Sub2\\g.txt", "g")},
                   {"Dir/Sub/f.txt", "Dir/Sub2/g.txt"},
                   {"Dir/", "Dir/Sub/", "Dir/Sub/f.txt=1", "Dir/Sub2/", "Dir/Sub2/g.txt=1"}},
        LayoutCase{"duplicate names give duplicate items, the last one wins",
                   {StoredEntry("d.txt", "first"), StoredEntry("d.txt", "second!")},
                   {"d.txt", "d.txt"},
                   {"d.txt=7"}},
        LayoutCase{"an empty name ends the walk with a message",
                   {StoredEntry("before.txt", "b"), StoredEntry("", "x"), StoredEntry("after.txt", "a")},
                   {"before.txt"},
                   {"before.txt=1"},
                   {"Archive error..|Error retreiving filename."}},
        LayoutCase{"a name that begins with a zero byte is empty",
                   {StoredEntry(std::string("\0abc", 4), "x"), StoredEntry("after.txt", "a")},
                   {},
                   {},
                   {"Archive error..|Error retreiving filename."}},
        LayoutCase{"a name longer than 258 bytes is skipped",
                   {StoredEntry(kLong259, "x"), StoredEntry(kLong258, "y"), StoredEntry("after.txt", "a")},
                   {kLong258, "after.txt"},
                   {std::string(200, 'c') + "/", kLong258 + "=1", "after.txt=1"}},
        LayoutCase{"encrypted entries are written empty",
                   {With(StoredEntry("secret.txt", "plain"), [](ZipEntry& e) { e.flags = 1; }),
                    With(DeflatedEntry("secret2.txt", "plain text"), [](ZipEntry& e) { e.flags = 3; })},
                   {"secret.txt", "secret2.txt"},
                   {"secret.txt=0", "secret2.txt=0"}},
        LayoutCase{"leading separators are dropped",
                   {StoredEntry("/abs/x.txt", "x"), StoredEntry("\\\\srv\\y.txt", "y")},
                   {"abs/x.txt", "srv/y.txt"},
                   {"abs/", "abs/x.txt=1", "srv/", "srv/y.txt=1"}},
        LayoutCase{"a name of separators only is skipped without a message",
                   {StoredEntry("/", ""), StoredEntry("\\/", ""), StoredEntry("after.txt", "a")},
                   {"after.txt"},
                   {"after.txt=1"}},
        LayoutCase{"names that climb out of the folder are refused",
                   {StoredEntry("../up.txt", "u"), StoredEntry("a/../../up2.txt", "u"),
                    StoredEntry("..\\up3.txt", "u"), StoredEntry("..", "u"),
                    StoredEntry("x/KESTRA.CFG/..", "u"), StoredEntry("ok/..x/fine..txt", "f")},
                   {"ok/..x/fine..txt"},
                   {"ok/", "ok/..x/", "ok/..x/fine..txt=1"}},
        LayoutCase{
            "names written in the Windows code page are written as UTF-8",
            {StoredEntry("caf\xE9.htm", "c"), StoredEntry("Men\xFC\\\x80uro.htm", "e"),
             StoredEntry("caf\xC3\xA9s.htm", "u")},
            {"caf\xC3\xA9.htm", "Men\xC3\xBC/\xE2\x82\xACuro.htm", "caf\xC3\xA9s.htm"},
            {"caf\xC3\xA9.htm=1", "Men\xC3\xBC/", "Men\xC3\xBC/\xE2\x82\xACuro.htm=1", "caf\xC3\xA9s.htm=1"}},
        LayoutCase{"a name flagged as UTF-8 is taken as it is stored",
                   {With(StoredEntry("caf\xE9.htm", "c"), [](ZipEntry& e) { e.flags = 0x0800; })},
                   {"caf\xE9.htm"},
                   {"caf\xE9.htm=1"}},
        LayoutCase{"the climbing rule holds for a converted name",
                   {StoredEntry("..\\\xE9t\xE9.htm", "u"), StoredEntry("\xE9t\xE9\\..\\..\\x.htm", "u"),
                    StoredEntry("\xE9t\xE9\\KESTRA.CFG", "[C]")},
                   {"KESTRA.CFG"},
                   {"KESTRA.CFG=3"}},
        LayoutCase{"a climbing name never lands at the root as the configuration or beside it",
                   {StoredEntry("KESTRA.CFG", "[own]"), StoredEntry("..\\KESTRA.CFG", "[evil]"),
                    StoredEntry("KESTRA.CFG/../../x.txt", "u"), StoredEntry("a/../kestra.cfg", "[evil]")},
                   {"KESTRA.CFG"},
                   {"KESTRA.CFG=5"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // "a zero byte cuts the name" -> "AZeroByteCutsTheName"
        std::string name;
        // Capitalizes the first character and each character that follows a space, keeping only
        // letters and digits; "00 00 00 50 is a header too" becomes "00000050IsAHeaderToo".
        bool upper = true;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p))) {
                name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            }
            // Set after every character, so only a character directly after a space is
            // capitalized. Punctuation is dropped but still clears the flag.
            upper = *p == ' ';
        }
        return name;
    });

// Plain fixture for the tests that set their own state, options or seams instead of running a
// table row.
class Extraction : public testing::ArchiveFixture {};

TEST_F(Extraction, ArchiveStartsAtTheFirstHeaderThatCarriesTheSignature) {
    const std::string program = testing::FakeProgramBytes(1000);
    // A stored entry does not carry the signature the locator searches for, so extraction starts
    // at the deflated second entry.
    const auto first = StoredEntry("stored-first.txt", "not the signature");
    const std::string archive = testing::BuildZip(
        {first, DeflatedEntry("page.htm", "page text page text"), StoredEntry("next.txt", "n")});
    const auto result = Extract(WriteBook(archive, program));
    // The 30-byte fixed local header plus the 16-byte name and 17 bytes of stored data: 1000 + 30
    // + 16 + 17 = 1063, which is the header of page.htm.
    EXPECT_EQ(result.archiveStart, static_cast<std::int64_t>(program.size() + 30 + first.name.size() + 17));
    // The stored entry before the start is neither listed nor written.
    EXPECT_EQ(Items(), (Strings{"page.htm", "next.txt"}));
    EXPECT_EQ(Extracted("page.htm"), "page text page text");
}

// With only a stored entry nothing matches the signature. The result is therefore -1, and the
// extraction stays silent and writes nothing.
TEST_F(Extraction, NoSignatureMeansNoBookAndNoMessage) {
    const auto result = Extract(WriteBook(testing::BuildZip({StoredEntry("a.txt", "a")})));
    EXPECT_EQ(result.archiveStart, -1);
    EXPECT_TRUE(state.ExtractedFileList.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(ListTree(Root()).empty());
}

TEST_F(Extraction, MissingSourceIsSilent) {
    // A stale list is planted to show that it is cleared even when the source cannot be opened.
    state.ExtractedFileList = {"stale"};
    state.SourceExe = dir / "no-such-book";
    const auto result = ExtractAttachedArchive(state, Root());
    EXPECT_EQ(result.archiveStart, -1);
    EXPECT_TRUE(state.ExtractedFileList.empty());
    EXPECT_TRUE(result.problems.empty());
}

// The book is valid but the extraction folder does not exist, and the thrown system_error must
// name that folder.
TEST_F(Extraction, ExtractionFolderThatCannotBeOpenedIsAnError) {
    state.SourceExe = WriteBook(testing::BuildZip({LeadEntry()}));
    try {
        ExtractAttachedArchive(state, dir / "missing-folder");
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing-folder"), std::string::npos) << e.what();
    }
}

TEST_F(Extraction, AnotherFileIsReadAsAPlainArchiveUnlessAskedToSearchIt) {
    // A plain archive whose first entry is stored: no signature anywhere, read from byte 0.
    const std::string zip = dir / "plain.zip";
    testing::WriteFile(zip, testing::BuildZip({StoredEntry("a.txt", "aaa"), LeadEntry()}));
    state.SourceExe = zip;
    // Without the search flag the file is taken as a plain archive starting at byte 0. With it,
    // the search skips the stored a.txt (30 + 5-byte name + 3 bytes of data = 38) and lands on
    // index.htm.
    EXPECT_EQ(LocateAttachedArchive(state), 0);
    EXPECT_EQ(LocateAttachedArchive(state, true), 30 + 5 + 3);
    // ExtractPlain reads from byte 0, so the stored first entry is extracted as well.
    const auto result = ExtractPlain(zip);
    EXPECT_EQ(result.archiveStart, 0);
    EXPECT_EQ(Items(), (Strings{"a.txt", "index.htm"}));
    EXPECT_EQ(Extracted("a.txt"), "aaa");
    EXPECT_EQ(Extracted("index.htm"), kLeadText);
}

TEST_F(Extraction, ExtractRootGetsItsTrailingSlash) {
    Extract(WriteBook(testing::BuildZip({LeadEntry()})));
    // The stored root carries a trailing slash, and each recorded item is that root plus the
    // entry's path.
    EXPECT_EQ(state.ExtractRoot, Root() + "/");
    EXPECT_EQ(state.ExtractedFileList, (Strings{Root() + "/index.htm"}));
}

TEST_F(Extraction, FailedCloseIsReportedWithTheFileNameAndTheWalkGoesOn) {
    state.SourceExe =
        WriteBook(testing::BuildZip({LeadEntry(), StoredEntry("sub/bad.htm", "b"),
                                     StoredEntry("good.htm", "g"), StoredEntry("folder/", "")}));
    ExtractionSeams seams;
    // Replaces the close of each output file. Like close, it returns 0 on success or -1 with errno
    // set.
    seams.closeOutput = [](int fd) {
        // Close for real (no leak), then fail the one entry's close as a full disk or a lost
        // network share would.
        char name[64] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink writes no terminating zero. The buffer is zero-filled and capped at 63 bytes,
        // and n is the length used below.
        const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
        ::close(fd);
        // n is -1 when readlink fails, so the check falls through to success. Only the file whose
        // path ends in bad.htm gets EIO, and only after it has really been closed.
        if (n > 0 && std::string_view(name, static_cast<std::size_t>(n)).ends_with("bad.htm")) {
            errno = EIO;
            return -1;
        }
        return 0;
    };
    ExtractOptions options;
    // Without this flag the book would be read from byte 0, where the program bytes do not parse
    // as a header, as the last listing test shows.
    options.searchSignatureInOtherFile = true;
    const auto result = ExtractAttachedArchiveWith(state, Root(), options, seams);
    // The problem carries the entry's path as stored and the bare file name, and the bare name is
    // what the message box shows.
    EXPECT_EQ(result.problems, (std::vector<ExtractionProblem>{
                                   {ExtractionProblem::Kind::EntryNotClosed, "sub/bad.htm", "bad.htm"}}));
    app::ShowExtractionProblems(result.problems, boxes);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Error Closing...");
    EXPECT_EQ(boxes.shown[0].text, "bad.htm");
    // The entry whose close failed is still listed and recorded as unwritten. The walk goes on
    // past it to good.htm and folder/.
    EXPECT_EQ(Items(), (Strings{"index.htm", "sub/bad.htm", "good.htm", "folder/"}));
    EXPECT_EQ(Extracted("good.htm"), "g");
    EXPECT_EQ(result.unwrittenEntries, (Strings{"sub/bad.htm"}));
}

TEST_F(Extraction, FileThatCannotBeCreatedKeepsItsItem) {
    // "blocked" exists as a folder, so the file of that name cannot be made.
    testing::MakeFolder(Root() + "/blocked");
    const auto result = Extract(
        WriteBook(testing::BuildZip({LeadEntry(), StoredEntry("blocked", "x"), StoredEntry("next", "n")})));
    // The blocked entry stays in the item list and next is still written. The failure shows only
    // in unwrittenEntries, with no message box.
    EXPECT_EQ(Items(), (Strings{"index.htm", "blocked", "next"}));
    EXPECT_EQ(Extracted("next"), "n");
    EXPECT_EQ(result.unwrittenEntries, (Strings{"blocked"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Extraction, VerifyingReportsEntriesWhoseDataDoesNotCheckOut) {
    // Flipping the lowest CRC bit leaves the data intact but makes its checksum wrong.
    auto wrongCrc = StoredEntry("wrong-crc.txt", "content");
    wrongCrc.crc ^= 1;
    auto badStream = DeflatedEntry("bad-stream.txt", "abcabcabcabc");
    badStream.data = std::string("\x07\x00\x00", 3); // a block of the reserved type 3
    auto cut = StoredEntry("cut.txt", "0123456789");
    cut.compressedSize = 1000; // runs past the end of the book
    const std::string book = WriteBook(
        testing::BuildZip({LeadEntry(), wrongCrc, badStream, StoredEntry("fine.txt", "fine"),
                           With(StoredEntry("odd.txt", "o"), [](ZipEntry& e) { e.method = 14; }), cut},
                          false));
    // With verifyCrc every entry's CRC-32 is compared, so all three damaged entries are reported
    // in archive order. The method-14 entry counts as unsupported, not damaged.
    ExtractOptions verify;
    verify.verifyCrc = true;
    const auto checked = Extract(book, verify);
    EXPECT_EQ(checked.damagedEntries, (Strings{"wrong-crc.txt", "bad-stream.txt", "cut.txt"}));
    EXPECT_EQ(checked.unsupportedEntries, (Strings{"odd.txt"}));
    // Only the entry's own ten bytes are written, despite its declared size of 1000.
    EXPECT_EQ(Extracted("cut.txt"), "0123456789");

    // Data that cannot be decoded is noticed on the way, at no cost; only a wrong CRC-32 needs the
    // check.
    const auto unchecked = Extract(book);
    EXPECT_EQ(unchecked.damagedEntries, (Strings{"bad-stream.txt", "cut.txt"}));
    EXPECT_EQ(Extracted("wrong-crc.txt"), "content") << "a wrong CRC does not stop the entry being written";
}

TEST_F(Extraction, ProgressIsReportedAsTheBookIsRead) {
    // 9 MiB of random bytes stored as they are, so the book is read in many steps and the progress
    // bounds below can be checked.
    const std::string big = testing::RandomBytes(9 << 20, 7);
    const std::string book = WriteBook(testing::BuildZip({LeadEntry(), StoredEntry("big.bin", big)}));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    ExtractOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
    Extract(book, options);
    ASSERT_GE(calls.size(), 4u);
    // The last call reports completion. The total it carries must exceed the stored data alone and
    // must match the total of every other call.
    const std::uint64_t total = calls.back().second;
    EXPECT_EQ(calls.back().first, total);
    EXPECT_GT(total, big.size());
    // Checked pairwise from the second call: done never decreases, rises by at most 4 MiB per
    // step, and total never changes.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LE(calls[i - 1].first, calls[i].first);
        EXPECT_LE(calls[i].first - calls[i - 1].first, std::uint64_t{4} << 20) << "at least every few MB";
        EXPECT_EQ(calls[i].second, total);
    }
    EXPECT_EQ(Extracted("big.bin"), big);
}

// The viewer ending while a hostile book is extracted: the stop is asked for within an entry, by the
// amount of work done (at least every 128 KB written or 64 KB read, whatever the entry decodes to),
// and ends the extraction where it is, with nothing reported but the stop.
TEST_F(Extraction, AStopRequestedEndsTheExtractionWithinAnEntry) {
    // The largest growth of the written file allowed between two asks: 128 KiB, from the rule
    // stated above.
    constexpr std::uint64_t kMostWrittenBetweenAsks = std::uint64_t{128} * 1024;
    // Empty stored blocks, each 5 bytes (BFINAL 0, BTYPE 00, LEN 0, NLEN 0xFFFF): input without end
    // and no output at all, then the final empty block.
    std::string emptyBlocks;
    // 400000 blocks of 5 bytes give 2,000,000 bytes of input that decode to nothing, so only
    // counting what is read can make the extraction ask.
    for (int i = 0; i < 400000; ++i) {
        emptyBlocks += std::string("\x00\x00\x00\xff\xff", 5);
    }
    // The last block sets BFINAL so the stream ends properly, giving 2,000,005 bytes in all.
    emptyBlocks += std::string("\x01\x00\x00\xff\xff", 5);
    // 16 MiB of zeros deflate to little input but much output, the stored random data grows the
    // file byte for byte, and the empty blocks grow nothing.
    struct Case {
        const char* what;
        ZipEntry entry;
    } cases[] = {
        {"deflated zeros", DeflatedEntry("big.bin", std::string(16 << 20, '\0'), 9)},
        {"stored", StoredEntry("big.bin", testing::RandomBytes(4 << 20, 3))},
        {"empty blocks", testing::DeflatedEntryFromStream("big.bin", "", emptyBlocks)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string book =
            WriteBook(testing::BuildZip({LeadEntry(), c.entry, StoredEntry("after.txt", "after")}));
        // Size of big.bin so far. file_size sets the error code when the file does not exist yet,
        // and that counts as 0.
        const auto writtenSoFar = [&] {
            std::error_code none;
            const auto size = std::filesystem::file_size(Root() + "/big.bin", none);
            return none ? std::uint64_t{0} : static_cast<std::uint64_t>(size);
        };

        // Never stopped: how often it asks.
        std::vector<std::uint64_t> seen;
        ExtractOptions watched;
        // One thread: the asks are counted in the order the entries are written.
        watched.workers = 1;
        watched.stopRequested = [&] {
            seen.push_back(writtenSoFar());
            return false;
        };
        const auto whole = Extract(book, watched);
        EXPECT_FALSE(whole.stopped);
        EXPECT_EQ(Items(), (Strings{"index.htm", "big.bin", "after.txt"}));
        const std::uint64_t size = writtenSoFar();
        // The final size is appended so that the growth after the last ask is checked as well.
        seen.push_back(size);
        for (std::size_t i = 1; i < seen.size(); ++i) {
            // seen[i] - min(seen[i], seen[i-1]) is the growth since the previous ask, or 0 when
            // the size fell, which also avoids unsigned wrap-around.
            ASSERT_LE(seen[i] - std::min(seen[i], seen[i - 1]), kMostWrittenBetweenAsks) << "ask " << i;
        }
        // Only the empty-blocks case leaves big.bin empty. At one ask per 64 KiB read, 2,000,005
        // bytes need at least 2,000,005 / 65,536 = 30 asks.
        if (size == 0) {
            EXPECT_GE(seen.size(), emptyBlocks.size() / (std::size_t{64} * 1024))
                << "at least every 64 KB read";
        }

        // Stopped half-way through the entry's asks.
        const std::size_t stopAtAsk = seen.size() / 2;
        std::size_t asked = 0;
        std::uint64_t writtenAtStop = 0;
        ExtractOptions stopping;
        stopping.workers = 1;
        stopping.stopRequested = [&] {
            // Answers false to asks 1 through stopAtAsk - 1 and stop at ask stopAtAsk; with 40
            // asks seen, the 20th ask stops it.
            if (++asked < stopAtAsk) {
                return false;
            }
            writtenAtStop = writtenSoFar();
            return true;
        };
        const auto cut = Extract(book, stopping);
        EXPECT_EQ(asked, stopAtAsk) << "not asked again once it said stop";
        EXPECT_TRUE(cut.stopped);
        EXPECT_EQ(Items(), (Strings{"index.htm", "big.bin", "after.txt"}))
            << "every entry walked is listed, for its removal";
        EXPECT_EQ(writtenSoFar(), writtenAtStop) << "nothing written after the stop";
        if (size > 0) {
            // For entries that produce output, the stop must land before the entry was complete.
            EXPECT_LT(writtenAtStop, size);
        }
        // A stop is not a failure: there is no damaged, unwritten or cut-short entry, no problem
        // and no message.
        EXPECT_TRUE(cut.damagedEntries.empty());
        EXPECT_TRUE(cut.unwrittenEntries.empty());
        EXPECT_TRUE(cut.problems.empty());
        EXPECT_TRUE(cut.endProblem.empty());
        EXPECT_FALSE(cut.cutShort);
        EXPECT_TRUE(boxes.shown.empty());
    }

    // Asked before the first entry too.
    ExtractOptions atOnce;
    // Stopping at the very first ask leaves even the lead entry unlisted, which shows that the
    // first ask comes before any entry is walked.
    atOnce.stopRequested = [] { return true; };
    EXPECT_TRUE(Extract(WriteBook(testing::BuildZip({LeadEntry()})), atOnce).stopped);
    EXPECT_TRUE(Items().empty());
}

// A book cut short (an interrupted copy) is told apart from a whole one, wherever the cut falls:
// start-up names it when the page it wanted is among what was lost.
TEST_F(Extraction, ABookCutShortIsReported) {
    const std::string whole =
        testing::BuildZip({LeadEntry(), StoredEntry("a.htm", "aaaa"), StoredEntry("b.htm", "bbbb")});
    // Each local header's fixed part is 30 bytes and ends just before the name, so subtracting 30
    // from the name's first occurrence gives the header's offset.
    const std::size_t second = whole.find("a.htm") - 30;
    const std::size_t third = whole.find("b.htm") - 30;
    // b.htm's header, its 5-byte name and its 4 bytes of stored data end where the central
    // directory begins.
    const std::size_t directory = third + 30 + 5 + 4;
    // A cut within the central directory leaves every entry whole and does not count as cut short.
    // A cut at or before the directory's start does count.
    struct Case {
        const char* what;
        std::size_t keep;
        bool cutShort;
    } cases[] = {
        {"whole book", whole.size(), false},
        {"inside the central directory", directory + 10, false},
        {"right before the central directory", directory, true},
        {"inside an entry's data", third + 30 + 5 + 2, true},
        {"inside a header", third + 12, true},
        {"right before a header", second, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Extract(WriteBook(whole.substr(0, c.keep)));
        // The lead entry's header comes before every cut point, so the archive is still located
        // each time.
        EXPECT_GE(result.archiveStart, 0);
        EXPECT_EQ(result.cutShort, c.cutShort);
    }
}

TEST_F(Extraction, ListingMarksTheNamesTheExtractionRefuses) {
    const Strings names = {"../KESTRA.CFG",      "..\\KESTRA.CFG",  "KESTRA.CFG/../../x.txt",
                           "docs/../kestra.cfg", "docs/kestra.cfg", "a/..b/c.htm",
                           "x:KESTRA.CFG"};
    std::vector<ZipEntry> entries{LeadEntry()};
    for (const auto& name : names) {
        entries.push_back(StoredEntry(name, "x"));
    }
    state.SourceExe = WriteBook(testing::BuildZip(entries));
    const auto listed = ListAttachedArchive(state, true);
    ASSERT_EQ(listed.size(), names.size() + 1);
    // One flag per listed entry, index.htm first. The climbing names are refused, while "..b" as a
    // folder name, docs/kestra.cfg and a name holding a colon are extracted.
    const std::vector<bool> expected = {true, false, false, false, false, true, true, true};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i].name);
        EXPECT_EQ(listed[i].extracted, expected[i]);
    }
}

TEST_F(Extraction, ListingWalksTheSameEntriesWithoutWriting) {
    const std::string program = testing::FakeProgramBytes(2000);
    auto method12 = StoredEntry("m12.bin", "zz");
    method12.method = 12;
    const std::string book =
        WriteBook(testing::BuildZip({LeadEntry(), StoredEntry("../out.txt", "o"), StoredEntry("dir/", ""),
                                     method12, StoredEntry(kLong259, "l"), StoredEntry("", "stop"),
                                     StoredEntry("never.txt", "n")}),
                  program);
    state.SourceExe = book;
    const auto entries = ListAttachedArchive(state, true);
    // Five entries: the empty name ends the walk, so it and never.txt are not listed. The refused
    // and over-long names are still listed, with extracted false.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "index.htm");
    EXPECT_EQ(entries[0].method, 8);
    EXPECT_EQ(entries[0].flags, 2);
    EXPECT_EQ(entries[0].headerOffset, static_cast<std::int64_t>(program.size()));
    EXPECT_EQ(entries[0].uncompressedSize, kLeadText.size());
    EXPECT_EQ(entries[0].crc32, testing::Crc32Of(kLeadText));
    EXPECT_TRUE(entries[0].extracted);
    EXPECT_EQ(entries[1].name, "../out.txt");
    EXPECT_FALSE(entries[1].extracted);
    EXPECT_TRUE(entries[2].extracted);
    EXPECT_EQ(entries[3].method, 12);
    // A folder entry and an unknown method still count as extracted, matching the layout cases
    // where they make a folder or an empty file.
    EXPECT_TRUE(entries[3].extracted);
    EXPECT_FALSE(entries[4].extracted) << "over-long name";
    // Listing writes nothing into the extraction folder.
    EXPECT_TRUE(ListTree(Root()).empty());

    ExtractionState plain;
    plain.SourceExe = book;
    EXPECT_TRUE(ListAttachedArchive(plain).empty()) << "read from byte 0, the program part is no header";
}

} // namespace
} // namespace vellumark::archive
