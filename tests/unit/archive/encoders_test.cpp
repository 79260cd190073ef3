// Archives written by independent encoders must extract byte for byte.

#include "archive/extract.h"
#include "test_support/archive_fixture.h"
#include "test_support/compressors.h"
#include "test_support/process_runner.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace vellumark::archive {
namespace {

using testing::ZipEntry;

struct Source {
    std::string name;
    std::string content;
};

std::vector<Source> BookSources() {
    return {
        {"index.htm", testing::BookLikeText(50000, 1)},
        {"empty.txt", ""},
        {"one.txt", "x"},
        {"window.htm", testing::BookLikeText(32768, 2)},
        {"Chapter 1/page.htm", testing::BookLikeText(300000, 3)},
        {"Chapter 1/Pics/photo.bin", testing::RandomBytes(70000, 4)},
        {"Chapter 1/Pics/run.bin",
         std::string(100000, 'a') + testing::RandomBytes(10, 5) + std::string(5000, 'b')},
        {"KESTRA.CFG", "[Window]\r\nCaption=Test book\r\n"},
    };
}

class ExtractFromEncoders : public testing::ArchiveFixture {
protected:
    // Extracts the book (verifying every CRC-32) and compares each file with its source.
    void ExpectExtractedExactly(const std::string& book, const std::vector<Source>& sources,
                                const std::string& prefix = "") {
        ExtractOptions options;
        options.verifyCrc = true;
        const auto result = Extract(book, options);
        ASSERT_GE(result.archiveStart, 0);
        EXPECT_TRUE(result.damagedEntries.empty()) << result.damagedEntries.front();
        EXPECT_TRUE(result.unsupportedEntries.empty());
        EXPECT_TRUE(result.unwrittenEntries.empty());
        EXPECT_EQ(state.ExtractedFileList.size(), sources.size());
        for (const auto& source : sources) {
            SCOPED_TRACE(prefix + source.name);
            ASSERT_TRUE(testing::Exists(Root() + "/" + prefix + source.name));
            EXPECT_TRUE(Extracted(prefix + source.name) == source.content);
        }
        EXPECT_TRUE(boxes.shown.empty());
    }

    void WriteSources(const std::string& folder, const std::vector<Source>& sources) {
        for (const auto& source : sources) {
            const std::string path = folder + "/" + source.name;
            testing::MakeFolder(path.substr(0, path.rfind('/')));
            testing::WriteFile(path, source.content);
        }
    }
};

TEST_F(ExtractFromEncoders, ZlibAtEveryLevelAndStrategy) {
    const struct {
        const char* name;
        int level;
        int strategy;
    } settings[] = {
        {"level1", 1, Z_DEFAULT_STRATEGY},
        {"level6", 6, Z_DEFAULT_STRATEGY},
        {"level9", 9, Z_DEFAULT_STRATEGY},
        {"filtered", 6, Z_FILTERED},
        {"huffman", 9, Z_HUFFMAN_ONLY},
        {"rle", 9, Z_RLE},
        {"fixed", 9, Z_FIXED},
    };
    std::vector<ZipEntry> entries;
    std::vector<Source> expected;
    for (const auto& setting : settings) {
        for (const auto& source : BookSources()) {
            const std::string name = std::string(setting.name) + "/" + source.name;
            entries.push_back(testing::DeflatedEntry(name, source.content, setting.level, setting.strategy));
            expected.push_back({name, source.content});
        }
    }
    // The configuration file lands at the root whatever folder holds it; only the last one stays.
    for (auto& source : expected) {
        if (source.name.ends_with("KESTRA.CFG")) {
            source.name = "KESTRA.CFG";
        }
    }
    ExpectExtractedExactly(WriteBook(testing::BuildZip(entries)), expected);
}

TEST_F(ExtractFromEncoders, LibdeflateAtItsStrongestLevel) {
    std::vector<ZipEntry> entries;
    for (const auto& source : BookSources()) {
        entries.push_back(testing::DeflatedEntryFromStream(source.name, source.content,
                                                           testing::LibdeflateDeflate(source.content, 12)));
    }
    ExpectExtractedExactly(WriteBook(testing::BuildZip(entries)), BookSources());
}

// Python's zipfile writes flags 0 for its deflated entries; a book builder using it would set bit 1
// of the first one, as the locator expects. Patching those two bytes does the same here.
TEST_F(ExtractFromEncoders, PythonZipfile) {
    const std::string src = dir / "src";
    WriteSources(src, BookSources());
    std::vector<std::string> args = {
        "python3", "-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
        "    for name in sys.argv[2:]:\n"
        "        z.write(name, name)\n",
        dir / "python.zip"};
    for (const auto& source : BookSources()) {
        args.push_back(source.name);
    }
    const auto run = testing::RunProcess(args, src);
    ASSERT_EQ(run.exitCode, 0);
    std::string zip = testing::ReadFile(dir / "python.zip");
    ASSERT_EQ(zip.substr(0, 4), "PK\x03\x04");

    // As a plain archive (read from its first byte), unpatched.
    state.SourceExe = dir / "python.zip";
    ExtractPlain(dir / "python.zip");
    for (const auto& source : BookSources()) {
        EXPECT_TRUE(Extracted(source.name) == source.content) << source.name;
    }

    zip[6] = 0x02;
    zip[7] = 0x00;
    ExpectExtractedExactly(WriteBook(zip), BookSources());
}

TEST_F(ExtractFromEncoders, InfoZipMaximumCompressionWithoutFolderEntries) {
    const std::string src = dir / "src";
    WriteSources(src, BookSources());
    // Info-ZIP stores what does not shrink (the random picture, the empty file) and marks its
    // deflated entries written at -9 with flag bit 1: a plain "zip -9" archive is a book's archive.
    std::vector<std::string> args = {"zip", "-9", "-D", "-q", dir / "infozip.zip"};
    for (const auto& source : BookSources()) {
        args.push_back(source.name);
    }
    const auto run = testing::RunProcess(args, src);
    ASSERT_EQ(run.exitCode, 0);
    const std::string zip = testing::ReadFile(dir / "infozip.zip");
    ASSERT_EQ(zip.substr(0, 10), testing::SignatureBytes()) << "first header as a book's";
    ExpectExtractedExactly(WriteBook(zip), BookSources());
}

} // namespace
} // namespace vellumark::archive
