// Damaged and hostile books end cleanly, and nothing is ever written outside the extraction folder.

#include "archive/extract.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::ListTree;
using testing::StoredEntry;
using testing::ZipEntry;

using Strings = std::vector<std::string>;

ZipEntry Lead() {
    return DeflatedEntry("index.htm", "home home home");
}

class HostileBook : public testing::ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        testing::MakeFolder(dir / "outside");
        testing::WriteFile(dir / "outside/victim.txt", "precious");
    }

    // Extracts the book, then checks that the folder holding the extraction folder is as it was
    // apart from the extraction folder's own content.
    ExtractResult ExtractAndCheckConfinement(const std::string& archive, const ExtractOptions& options = {}) {
        const std::string book = WriteBook(archive);
        const auto besideBefore = Beside();
        auto result = Extract(book, options);
        EXPECT_EQ(Beside(), besideBefore);
        EXPECT_EQ(testing::ReadFile(dir / "outside/victim.txt"), "precious");
        return result;
    }

    Strings Beside() const {
        Strings lines;
        for (auto& line : ListTree(dir.Path())) {
            if (!line.starts_with("root/")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(HostileBook, NamesThatPointOutsideStayInside) {
    const auto result = ExtractAndCheckConfinement(testing::BuildZip({
        Lead(),
        StoredEntry("../outside/victim.txt", "evil"),
        StoredEntry("../../escape.txt", "evil"),
        StoredEntry("sub/../../escape.txt", "evil"),
        StoredEntry("..\\outside\\victim.txt", "evil"),
        StoredEntry("sub\\..\\..\\escape.txt", "evil"),
        StoredEntry("/tmp/absolute.txt", "abs"),
        StoredEntry("\\\\server\\share\\unc.txt", "unc"),
        StoredEntry("C:\\drive.txt", "drive"),
    }));
    EXPECT_EQ(Items(), (Strings{"index.htm", "tmp/absolute.txt", "server/share/unc.txt", "C:/drive.txt"}));
    EXPECT_EQ(Extracted("tmp/absolute.txt"), "abs");
    EXPECT_EQ(Extracted("C:/drive.txt"), "drive");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HostileBook, LinksInTheFolderAreNeverFollowed) {
    // Whatever stands in the folder (left by an earlier run, or by a careless user): a link where
    // an entry's folder or file goes is neither entered nor written through.
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (Root() + "/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "outside/victim.txt").c_str(), (Root() + "/linkfile").c_str()), 0);
    const auto result = ExtractAndCheckConfinement(testing::BuildZip({
        Lead(),
        StoredEntry("linkdir/victim.txt", "evil"),
        StoredEntry("linkdir/new.txt", "evil"),
        StoredEntry("linkfile", "evil"),
    }));
    EXPECT_EQ(Items(), (Strings{"index.htm", "linkdir/victim.txt", "linkdir/new.txt", "linkfile"}));
    EXPECT_EQ(result.unwrittenEntries, (Strings{"linkfile"}));
    EXPECT_FALSE(testing::Exists(dir / "outside/new.txt"));
    // The folder that could not be entered is passed over; the file goes in the folder reached.
    EXPECT_EQ(Extracted("new.txt"), "evil");
}

TEST_F(HostileBook, SizesPastTheEndOfTheFile) {
    auto huge = StoredEntry("huge.txt", "only this");
    huge.compressedSize = 0xFFFFFF00u;
    const auto result = ExtractAndCheckConfinement(testing::BuildZip({Lead(), huge}, false));
    EXPECT_EQ(Items(), (Strings{"index.htm", "huge.txt"}));
    EXPECT_EQ(Extracted("huge.txt"), "only this");
}

TEST_F(HostileBook, HeaderCutShortByTheEndOfTheFile) {
    const std::string whole = testing::BuildZip({Lead(), StoredEntry("cut.txt", "c")}, false);
    for (std::size_t keep : {4u, 20u, 29u, 30u, 33u}) {
        SCOPED_TRACE(keep);
        const std::size_t secondHeader = whole.size() - (30 + 7 + 1);
        ExtractAndCheckConfinement(whole.substr(0, secondHeader + keep));
        EXPECT_EQ(Items(), (Strings{"index.htm"})) << "a header or name cut short ends the walk";
        EXPECT_TRUE(boxes.shown.empty());
    }
}

TEST_F(HostileBook, DeflateStreamThatNeverEnds) {
    // BFINAL 0, fixed codes, then nothing: past the data the decoder reads one-bits, which in the
    // fixed code spell literal 255 for ever. The entry must end, and the next one must follow.
    auto endless = DeflatedEntry("endless.bin", "");
    endless.data = std::string("\x02", 1);
    endless.crc = 0;
    ExtractOptions verify;
    verify.verifyCrc = true;
    const auto result = ExtractAndCheckConfinement(
        testing::BuildZip({Lead(), endless, StoredEntry("after.txt", "a")}), verify);
    EXPECT_EQ(Items(), (Strings{"index.htm", "endless.bin", "after.txt"}));
    EXPECT_EQ(Extracted("after.txt"), "a");
    EXPECT_LE(Extracted("endless.bin").size(), 32768u * 4);
    EXPECT_EQ(result.damagedEntries, (Strings{"endless.bin"}));
}

TEST_F(HostileBook, UnsupportedMethodsAndEncryptionGiveEmptyFiles) {
    auto method12 = StoredEntry("bzip2.bin", "BZh91AY&SY");
    method12.method = 12;
    auto encrypted = StoredEntry("locked.txt", std::string(12, 'h') + "secret");
    encrypted.flags = 1;
    const auto result = ExtractAndCheckConfinement(
        testing::BuildZip({Lead(), method12, encrypted, StoredEntry("after.txt", "a")}));
    EXPECT_EQ(Extracted("bzip2.bin"), "");
    EXPECT_EQ(Extracted("locked.txt"), "");
    EXPECT_EQ(Extracted("after.txt"), "a");
    EXPECT_EQ(result.unsupportedEntries, (Strings{"bzip2.bin", "locked.txt"}));
}

TEST_F(HostileBook, NextHeaderPositionThatWouldGoBackwards) {
    // As a signed 32-bit size this would step back onto the entry's own header and loop for ever;
    // read unsigned it points past the end of the file and ends the walk.
    auto back = StoredEntry("back.txt", "b");
    back.compressedSize = static_cast<std::uint32_t>(-(30 + 8 + 1));
    const auto result =
        ExtractAndCheckConfinement(testing::BuildZip({Lead(), back, StoredEntry("never.txt", "n")}));
    EXPECT_EQ(Items(), (Strings{"index.htm", "back.txt"}));
    EXPECT_FALSE(testing::Exists(Root() + "/never.txt"));
}

TEST_F(HostileBook, DeepNestingAndOddNames) {
    std::string deep;
    for (int i = 0; i < 120; ++i) {
        deep += "d/";
    }
    const auto result = ExtractAndCheckConfinement(testing::BuildZip({
        Lead(),
        StoredEntry(deep + "x", "deep"),
        StoredEntry("a//b///c.txt", "c"),
        StoredEntry("./dot.txt", "dot"),
        StoredEntry("sp ace/\x01\x7f\xff.txt", "bytes"),
        StoredEntry(std::string(300, 'n').substr(0, 250), "long"),
    }));
    EXPECT_EQ(Extracted(deep + "x"), "deep");
    EXPECT_EQ(Extracted("a/b/c.txt"), "c");
    EXPECT_EQ(Extracted("dot.txt"), "dot");
    // Not UTF-8, so read in the Windows code page: 0xFF is "\u00FF".
    EXPECT_EQ(Extracted("sp ace/\x01\x7f\xc3\xbf.txt"), "bytes");
    EXPECT_EQ(Extracted(std::string(250, 'n')), "long");
}

TEST_F(HostileBook, RandomDamageNeverEscapesOrHangs) {
    // Random bytes overwritten at random places of a valid book.
    std::vector<ZipEntry> entries{Lead()};
    for (int i = 0; i < 6; ++i) {
        const std::string text = testing::BookLikeText(3000 + 500 * i, i);
        entries.push_back(i % 2 ? StoredEntry("f/" + std::to_string(i), text)
                                : DeflatedEntry("f/" + std::to_string(i), text));
    }
    const std::string valid = testing::BuildZip(entries);
    std::mt19937 rng(99);
    for (int round = 0; round < 60; ++round) {
        std::string damaged = valid;
        for (int hits = 1 + static_cast<int>(rng() % 4); hits > 0; --hits) {
            // Keep the first header's signature so that the book is still found.
            damaged[10 + rng() % (damaged.size() - 10)] = static_cast<char>(rng());
        }
        ExtractAndCheckConfinement(damaged);
    }
}

} // namespace
} // namespace vellumark::archive
