// Reading a book's entries in memory on several threads meets exactly what extracting it meets:
// the same items, the same bytes per entry, the same damage, the same end of the walk.

#include "archive/entry_scan.h"
#include "archive/extract.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <random>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::StoredEntry;
using testing::ZipEntry;

using Strings = std::vector<std::string>;

// Collects each entry's bytes by its index.
class Collected {
public:
    EntryOutputFactory Factory() {
        // ScanAttachedArchive calls this once per entry, from its worker threads, so the lock
        // guards both maps; bytes_[index] is created under the lock, and std::map references stay
        // valid through later insertions, so the Output may keep writing after the lock is
        // released.
        return [this](const ScannedEntry& entry) -> std::unique_ptr<DecodedOutput> {
            const std::lock_guard lock(mutex_);
            names_[entry.index] = entry.item;
            return std::make_unique<Output>(bytes_[entry.index]);
        };
    }
    // The bytes each item holds on disk after extraction: its last entry's.
    std::map<std::string, std::string> Files() const {
        // names_ is walked in ascending index order, so when two entries share an item the later
        // one overwrites the earlier, matching the file left on disk.
        std::map<std::string, std::string> files;
        for (const auto& [index, item] : names_) {
            // at() cannot miss: the factory creates bytes_[index] whenever it records a name.
            files[item] = bytes_.at(index);
        }
        return files;
    }

private:
    class Output : public DecodedOutput {
    public:
        explicit Output(std::string& bytes) : bytes_(bytes) {}
        void Write(const std::uint8_t* data, std::size_t n) override {
            bytes_.append(reinterpret_cast<const char*>(data), n);
        }

    private:
        // A reference into Collected's map, so a Collected must outlive every Output it hands out.
        std::string& bytes_;
    };

    std::mutex mutex_;
    std::map<std::size_t, std::string> names_;
    std::map<std::size_t, std::string> bytes_;
};

class EntryScan : public testing::ArchiveFixture {
protected:
    // Extracts the book, then scans it with one and with three threads, and compares.
    void ExpectScanAgreesWithExtraction(const std::string& archive) {
        // This runs once per case or round in the same fixture, so files left from the previous
        // archive would otherwise count as extracted.
        std::filesystem::remove_all(Root());
        testing::MakeFolder(Root());
        const std::string book = WriteBook(archive);
        const ExtractResult extracted = Extract(book);
        std::map<std::string, std::string> onDisk;
        for (const auto& item : Items()) {
            // Folder items and items that were not written are not compared.
            if (!item.empty() && item.back() != '/' && testing::Exists(Root() + "/" + item)) {
                onDisk[item] = Extracted(item);
            }
        }
        // One thread and three must both match extraction, so the worker count cannot change
        // results.
        for (const unsigned workers : {1u, 3u}) {
            SCOPED_TRACE(workers);
            Collected collected;
            // A fresh state naming only the book, so nothing from the extraction's state carries
            // into the scan.
            ExtractionState source;
            source.SourceExe = book;
            const ScanResult scanned = ScanAttachedArchive(source, true, collected.Factory(), workers);
            EXPECT_EQ(scanned.archiveStart, extracted.archiveStart);
            EXPECT_EQ(scanned.items, Items());
            EXPECT_EQ(scanned.problems, extracted.problems);
            EXPECT_EQ(scanned.damagedEntries, extracted.damagedEntries);
            EXPECT_EQ(scanned.unsupportedEntries, extracted.unsupportedEntries);
            EXPECT_EQ(scanned.endProblem, extracted.endProblem);
            EXPECT_EQ(scanned.cutShort, extracted.cutShort);
            auto files = collected.Files();
            // Only when extraction reported unwritten entries are scanned items without a file
            // dropped; otherwise a missing file is a mismatch.
            if (!extracted.unwrittenEntries.empty()) {
                // A name the file system refused (a file where a folder must go) has no file to
                // compare with.
                std::erase_if(files, [&](const auto& file) { return !onDisk.contains(file.first); });
            }
            EXPECT_EQ(files, onDisk);
        }
    }
};

// Every case's archive begins with this deflated entry.
ZipEntry Lead() {
    return DeflatedEntry("index.htm", "<title>Home</title> home home home");
}

struct ScanCase {
    const char* what;
    std::vector<ZipEntry> entries; // after the lead entry
    // False only for the cut-short case, which is built without a central directory.
    bool centralDirectory = true;
};

// Takes a copy, so the entry built inline is changed without touching any other.
ZipEntry Changed(ZipEntry e, void (*change)(ZipEntry&)) {
    change(e);
    return e;
}

TEST_F(EntryScan, AgreesWithExtraction) {
    const std::string big = testing::BookLikeText(300000, 7);
    const std::vector<ScanCase> cases = {
        {"stored, deflated, folders and nested names",
         {StoredEntry("a.txt", "stored"), StoredEntry("dir/", ""), DeflatedEntry("dir/big.html", big),
          StoredEntry("dir\\win.htm", "backslash"), DeflatedEntry("empty.htm", "")}},
        {"a name stored twice: the later entry is the file",
         {StoredEntry("same.htm", "first"), DeflatedEntry("other.htm", "x"),
          StoredEntry("same.htm", "second")}},
        {"names refused, empty or too long are left out",
         {StoredEntry("../out.htm", "no"), StoredEntry("/", "no"), StoredEntry(std::string(259, 'n'), "no"),
          StoredEntry("kept.htm", "yes")}},
        {"unsupported methods and encryption",
         {Changed(StoredEntry("bzip2.bin", "BZh91AY&SY"), [](ZipEntry& e) { e.method = 12; }),
          Changed(StoredEntry("locked.htm", "secret secret"), [](ZipEntry& e) { e.flags = 1; }),
          StoredEntry("after.txt", "a")}},
        {"undecodable data",
         {Changed(DeflatedEntry("bad.htm", big), [](ZipEntry& e) { e.data[e.data.size() / 2] ^= 0x5A; }),
          StoredEntry("after.txt", "a")}},
        {"stored data running past the end of the file",
         {StoredEntry("a.txt", "a"),
          Changed(StoredEntry("cut.htm", "cut short"), [](ZipEntry& e) { e.compressedSize = 1000000; })},
         false},
        {"an empty stored name ends the walk",
         {StoredEntry("a.txt", "a"), Changed(StoredEntry("x", "x"), [](ZipEntry& e) { e.name.clear(); }),
          StoredEntry("never.txt", "n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZipEntry> entries{Lead()};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        ExpectScanAgreesWithExtraction(testing::BuildZip(entries, c.centralDirectory));
    }
}

TEST_F(EntryScan, AgreesWithExtractionOnRandomDamage) {
    std::vector<ZipEntry> entries{Lead()};
    // Eight entries of 3000 to 9300 bytes; those with i equal to 0, 3 and 6 are stored, the rest
    // deflated.
    for (int i = 0; i < 8; ++i) {
        const std::string text = testing::BookLikeText(3000 + 900 * i, i);
        entries.push_back(i % 3 ? DeflatedEntry("f/" + std::to_string(i) + ".htm", text)
                                : StoredEntry("f/" + std::to_string(i) + ".txt", text));
    }
    const std::string valid = testing::BuildZip(entries);
    std::mt19937 rng(1213);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::string damaged = valid;
        // Each round overwrites one to four random bytes from a fixed seed, so any failing round
        // can be replayed.
        for (int hits = 1 + static_cast<int>(rng() % 4); hits > 0; --hits) {
            // The first header's signature stays, so that the book is still found.
            damaged[10 + rng() % (damaged.size() - 10)] = static_cast<char>(rng());
        }
        ExpectScanAgreesWithExtraction(damaged);
    }
}

TEST_F(EntryScan, NoBookInTheFileReadsNothing) {
    Collected collected;
    ExtractionState source;
    source.SourceExe = WriteBook("", "just a program, no book");
    const ScanResult scanned = ScanAttachedArchive(source, true, collected.Factory(), 2);
    // The file holds no archive: archiveStart is -1, and no entry reached the factory, since
    // Files() comes back empty.
    EXPECT_EQ(scanned.archiveStart, -1);
    EXPECT_TRUE(scanned.items.empty());
    EXPECT_TRUE(collected.Files().empty());
}

} // namespace
} // namespace vellumark::archive
