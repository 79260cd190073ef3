#include "archive/book_extraction.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"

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
    while (!testing::Exists(Root() + "/zeros0.bin")) {
        std::this_thread::yield();
    }
    extraction.Stop();
    extraction.Ensure("zeros5.bin");
    rest.join();
    EXPECT_TRUE(restEnded);
    EXPECT_TRUE(extraction.Finished());
    EXPECT_TRUE(extraction.Result().stopped);
    EXPECT_FALSE(testing::Exists(Root() + "/zeros5.bin")) << "nothing begun after the stop";
}

} // namespace
} // namespace vellumark::archive
