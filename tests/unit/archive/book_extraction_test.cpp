#include "archive/book_extraction.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"
#include "test_support/process_runner.h"
#include "test_support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::ListTree;
using testing::StoredEntry;
using testing::ZipEntry;

using Strings = std::vector<std::string>;

ZipEntry Damaged(ZipEntry e) {
    e.data[0] = '\xff'; // a reserved block type
    return e;
}

// A book that keeps writers busy and tries every rule that depends on the order of writing: names
// stored twice (the later wins), names in several letter cases, folder entries, entries left empty,
// damaged data, and a large entry among small ones.
std::vector<ZipEntry> BusyBook() {
    std::vector<ZipEntry> entries{DeflatedEntry("index.htm", "<html>home</html>", 9)};
    for (int i = 0; i < 120; ++i) {
        const std::string folder = "part" + std::to_string(i % 7) + "/";
        const std::string text =
            "page " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 37, 'x');
        entries.push_back(i % 3 == 0 ? StoredEntry(folder + "p" + std::to_string(i) + ".htm", text)
                                     : DeflatedEntry(folder + "p" + std::to_string(i) + ".htm", text));
        if (i == 40) {
            entries.push_back(DeflatedEntry("big/data.bin", testing::RandomBytes(3 << 20, 11), 1));
            entries.push_back(StoredEntry("images/", ""));
        }
        if (i == 60) {
            entries.push_back(StoredEntry("part1/p1.htm", "stored again, later"));
            entries.push_back(DeflatedEntry("Part1/P1.HTM", "another letter case"));
            entries.push_back(Damaged(DeflatedEntry("broken.htm", "never whole")));
            ZipEntry odd = StoredEntry("odd.bin", "method 12");
            odd.method = 12;
            entries.push_back(odd);
        }
    }
    entries.push_back(StoredEntry("part3/p3.htm", "the last word"));
    return entries;
}

class BookExtractionTest : public testing::ArchiveFixture {
protected:
    ExtractOptions Options(unsigned workers) const {
        ExtractOptions options;
        options.searchSignatureInOtherFile = true;
        options.verifyCrc = true;
        options.workers = workers;
        return options;
    }

    // Every file below the root with its bytes.
    Strings Contents() const {
        Strings contents;
        for (const auto& line : ListTree(Root())) {
            const auto size = line.rfind('=');
            contents.push_back(size == std::string::npos ? line
                                                         : line + ":" + Extracted(line.substr(0, size)));
        }
        return contents;
    }

    void EmptyRoot() {
        std::filesystem::remove_all(Root());
        testing::MakeFolder(Root());
    }
};

// Threads write side by side; what lands on disk, and what is reported, is what writing one entry
// after the other in archive order gives.
TEST_F(BookExtractionTest, ThreadsChangeNothingOfTheResult) {
    const std::string book = WriteBook(testing::BuildZip(BusyBook()));
    const auto one = Extract(book, Options(1));
    const Strings items = Items();
    const Strings written = Contents();
    EXPECT_EQ(Extracted("part1/p1.htm"), "stored again, later");
    EXPECT_EQ(Extracted("part3/p3.htm"), "the last word");
    EXPECT_EQ(Extracted("Part1/P1.HTM"), "another letter case");
    EXPECT_EQ(one.damagedEntries, (Strings{"broken.htm"}));
    EXPECT_EQ(one.unsupportedEntries, (Strings{"odd.bin"}));
    EXPECT_TRUE(one.problems.empty());
    for (const unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        for (int run = 0; run < 3; ++run) {
            EmptyRoot();
            const auto many = Extract(book, Options(workers));
            EXPECT_EQ(Items(), items);
            EXPECT_EQ(Contents(), written);
            EXPECT_EQ(many.damagedEntries, one.damagedEntries);
            EXPECT_EQ(many.unsupportedEntries, one.unsupportedEntries);
            EXPECT_EQ(many.unwrittenEntries, one.unwrittenEntries);
            EXPECT_EQ(many.problems, one.problems);
            EXPECT_EQ(many.endProblem, one.endProblem);
            EXPECT_FALSE(many.stopped);
        }
    }
}

// What the first page needs is written ahead of the rest: the entries of one name, in every letter
// case and every time it is stored, and nothing else.
TEST_F(BookExtractionTest, EnsureWritesOneNameAheadOfTheRest) {
    const std::string book = WriteBook(testing::BuildZip(BusyBook()));
    state = {};
    state.SourceExe = book;
    BookExtraction extraction(state, Root(), Options(2));
    EXPECT_EQ(Items().size(), BusyBook().size()) << "every name is known before anything is written";
    EXPECT_TRUE(ListTree(Root()).empty());

    extraction.Ensure("PART1/p1.htm");
    EXPECT_EQ(ListTree(Root()), (Strings{"Part1/", "Part1/P1.HTM=19", "part1/", "part1/p1.htm=19"}));
    EXPECT_EQ(Extracted("part1/p1.htm"), "stored again, later");
    extraction.Ensure("no/such/page.htm");
    extraction.Ensure("part1/p1.htm"); // written once
    EXPECT_FALSE(extraction.Finished());

    extraction.ExtractRest(2);
    EXPECT_TRUE(extraction.Finished());
    const Strings staged = Contents();
    const auto result = extraction.Result();

    EmptyRoot();
    const auto whole = Extract(book, Options(1));
    EXPECT_EQ(staged, Contents());
    EXPECT_EQ(result.damagedEntries, whole.damagedEntries);
    EXPECT_EQ(result.unsupportedEntries, whole.unsupportedEntries);
}

// A file asked for while the rest is being written is whole when Ensure returns, whichever thread
// wrote it.
TEST_F(BookExtractionTest, EnsureWaitsForAFileAnotherThreadIsWriting) {
    const std::string big = testing::RandomBytes(8 << 20, 5);
    const std::string book =
        WriteBook(testing::BuildZip({DeflatedEntry("index.htm", "<html></html>", 9),
                                     DeflatedEntry("big.bin", big, 1), StoredEntry("after.htm", "after")}));
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        EmptyRoot();
        state = {};
        state.SourceExe = book;
        BookExtraction extraction(state, Root(), Options(2));
        std::jthread rest([&] { extraction.ExtractRest(2); });
        extraction.Ensure("big.bin");
        EXPECT_EQ(Extracted("big.bin").size(), big.size());
        extraction.Ensure("after.htm");
        EXPECT_EQ(Extracted("after.htm"), "after");
    }
}

TEST_F(BookExtractionTest, AStopEndsTheRestAndEveryWait) {
    std::vector<ZipEntry> entries{DeflatedEntry("index.htm", "<html></html>", 9)};
    for (int i = 0; i < 6; ++i) {
        entries.push_back(
            DeflatedEntry("zeros" + std::to_string(i) + ".bin", std::string(32 << 20, '\0'), 9));
    }
    const std::string book = WriteBook(testing::BuildZip(entries));
    state = {};
    state.SourceExe = book;
    BookExtraction extraction(state, Root(), Options(2));
    std::atomic<bool> restEnded{false};
    std::jthread rest([&] {
        extraction.ExtractRest(2);
        restEnded = true;
    });
    EXPECT_TRUE(testing::HoldsWithin(std::chrono::seconds(60), [&] {
        return testing::Exists(Root() + "/zeros0.bin");
    })) << "the rest of the book never began";
    extraction.Stop();
    extraction.Ensure("zeros5.bin");
    rest.join();
    EXPECT_TRUE(restEnded);
    EXPECT_TRUE(extraction.Finished());
    EXPECT_TRUE(extraction.Result().stopped);
    EXPECT_FALSE(testing::Exists(Root() + "/zeros5.bin")) << "nothing begun after the stop";
}

// A page of text big enough that writing it takes a while, so a second writer of the same file
// would meet it half-way.
std::string LongPage() {
    std::string page;
    for (int i = 0; page.size() < (std::size_t{6} << 20); ++i) {
        page += "<p>older paragraph " + std::to_string(i) + "</p>\n";
    }
    return page;
}

// What a file holds, told briefly: which of the two entries, or how many bytes of what else (the
// later entry followed by the older one's tail, say).
std::string Holding(const std::string& content, const std::string& older, const std::string& newer) {
    if (content == newer) {
        return "the later entry";
    }
    if (content == older) {
        return "the older entry";
    }
    return std::to_string(content.size()) + " bytes starting " + content.substr(0, 40);
}

// One file named in two spellings is one file: the later entry wins whole, whether the first page
// asks for it ahead of the rest or the threads write it with the rest.
TEST_F(BookExtractionTest, OneFileInTwoSpellingsIsWrittenAsTheLaterEntry) {
    constexpr std::uint16_t kUtf8Name = 0x0800;
    struct Case {
        const char* what;
        std::string older;
        std::string newer;
        std::uint16_t newerFlags;
        std::string ask;    // the name the first page asks for
        std::string onDisk; // where the later entry lands
    };
    const std::vector<Case> cases{
        {"dot folder", "p.htm", "./p.htm", 0, "p.htm", "p.htm"},
        {"dot folder first", "./p.htm", "p.htm", 0, "./p.htm", "p.htm"},
        {"backslash", "d/p.htm", "d\\p.htm", 0, "d/p.htm", "d/p.htm"},
        {"double slash", "d/p.htm", "d//p.htm", 0, "d/p.htm", "d/p.htm"},
        {"dot inside", "d/p.htm", "d/./p.htm", 0, "d/p.htm", "d/p.htm"},
        {"leading separator", "p.htm", "/p.htm", 0, "p.htm", "p.htm"},
        {"Windows-1252 then UTF-8", "caf\xE9.htm", "caf\xC3\xA9.htm", kUtf8Name, "caf\xC3\xA9.htm",
         "caf\xC3\xA9.htm"},
        {"UTF-8 then Windows-1252", "caf\xC3\xA9.htm", "caf\xE9.htm", 0, "caf\xC3\xA9.htm",
         "caf\xC3\xA9.htm"},
    };
    const std::string older = LongPage();
    const std::string newer = "<html>the later entry</html>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipEntry later = StoredEntry(c.newer, newer);
        later.flags = c.newerFlags;
        const std::string book = WriteBook(testing::BuildZip(
            {DeflatedEntry("index.htm", "<html>home</html>", 9), DeflatedEntry(c.older, older, 1), later}));

        EmptyRoot();
        state = {};
        state.SourceExe = book;
        {
            BookExtraction extraction(state, Root(), Options(2));
            extraction.Ensure(c.ask);
            EXPECT_EQ(Holding(Extracted(c.onDisk), older, newer), "the later entry")
                << "the first page shows it";
            extraction.ExtractRest(4);
            EXPECT_EQ(Holding(Extracted(c.onDisk), older, newer), "the later entry");
        }
        for (int run = 0; run < 3; ++run) {
            EmptyRoot();
            Extract(book, Options(4));
            EXPECT_EQ(Holding(Extracted(c.onDisk), older, newer), "the later entry") << "run " << run;
        }
    }
}

// The same with a book made by Info-ZIP's zip from files on disk: a name in Windows-1252 bytes and
// its UTF-8 form land on one file, and names in two letter cases are written together.
TEST_F(BookExtractionTest, InfoZipBookOfOneFileInTwoSpellings) {
    const std::string source = dir / "source";
    testing::MakeFolder(source);
    const std::string older = LongPage();
    const std::string newer = "<html>the later entry</html>";
    testing::WriteFile(source + "/index.htm", "<html>home home home home</html>");
    testing::WriteFile(source + "/caf\xE9.htm", older);
    testing::WriteFile(source + "/caf\xC3\xA9.htm", newer);
    testing::WriteFile(source + "/Q.htm", older);
    testing::WriteFile(source + "/q.htm", newer);
    const std::string zipPath = dir / "infozip.zip";
    const auto zipped = testing::RunProcess({"zip", "-9", "-D", "-X", "-q", zipPath, "index.htm",
                                             "caf\xE9.htm", "caf\xC3\xA9.htm", "Q.htm", "q.htm"},
                                            source);
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    const std::string book = WriteBook(testing::ReadFile(zipPath));

    state = {};
    state.SourceExe = book;
    BookExtraction extraction(state, Root(), Options(2));
    extraction.Ensure("caf\xC3\xA9.htm");
    EXPECT_EQ(Holding(Extracted("caf\xC3\xA9.htm"), older, newer), "the later entry");
    extraction.Ensure("q.htm");
    EXPECT_EQ(Holding(Extracted("Q.htm"), older, newer), "the older entry")
        << "both letter cases are written before the page shows";
    EXPECT_EQ(Holding(Extracted("q.htm"), older, newer), "the later entry");
    extraction.ExtractRest(4);
    EXPECT_EQ(Holding(Extracted("caf\xC3\xA9.htm"), older, newer), "the later entry");
    EXPECT_EQ(ListTree(Root()).size(), 4U) << "index.htm, café.htm, Q.htm, q.htm";
}

} // namespace
} // namespace vellumark::archive
