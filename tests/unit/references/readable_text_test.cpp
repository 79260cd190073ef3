#include "references/readable_text.h"

#include "protect/page_format.h"
#include "support/text_lines.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellumark::references {
namespace {

// The size of the pieces a file is read in.
constexpr std::size_t Piece = std::size_t{64} * 1024;

// The whole text, as the pieces come.
std::optional<std::string> ReadWhole(const std::string& path, std::size_t* pieces = nullptr) {
    std::string text;
    std::size_t count = 0;
    if (!ReadReadableText(path, [&](std::string_view piece) {
            EXPECT_LE(piece.size(), 2 * Piece) << "a piece of bounded size";
            text += piece;
            ++count;
            return true;
        })) {
        return std::nullopt;
    }
    if (pieces != nullptr) {
        *pieces = count;
    }
    return text;
}

// What a browser is given for an encrypted page: the plain page by the page line rules, each line
// ending CR LF.
std::string Readable(std::string_view plain) {
    return support::JoinTextLines(support::SplitPageLines(plain));
}

TEST(ReadReadableText, AnEncryptedPageIsUnscrambledLineByLineAcrossPieces) {
    // Lines of every length around the size of a piece, so line ends and the LF after a CR fall on
    // either side of a piece's end.
    std::string large;
    for (std::size_t length : {10u, 65500u, 40u, 70000u, 0u, 131072u, 3u}) {
        large += std::string(length, 'x') + "<img src=Pic.GIF>\r\n";
    }
    struct Case {
        const char* name;
        std::string plain;
    } cases[] = {
        {"lines", "<html>\r\n<p>one</p>\r\n\r\n<p>two</p>\r\n</html>\r\n"},
        {"a last line without its end", "<p>a</p>\r\n<p>b</p>"},
        {"a line feed alone is part of its line", "a\nb\r\n\nc\r\n"},
        {"large", large},
        {"one line of megabytes", std::string(std::size_t{3} * 1024 * 1024, 'y') + "<a href=End.HTM>"},
        {"empty", ""},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = protect::EncryptPageBytes(c.plain);
        EXPECT_EQ(ReadWhole(dir.Write("page.htm", stored)), Readable(c.plain));
        EXPECT_EQ(ReadableText(stored), Readable(c.plain)) << "the same from bytes already read";
    }
    // Byte 26 in the stored page ends its text, after a piece or more.
    const std::string before = std::string(100000, 'b') + "\r\n<p>last</p>";
    const std::string stored = protect::EncryptPageBytes(before);
    const std::string ended = stored.substr(0, stored.size() - 2) + "\x1a\r\nnot read\r\n";
    EXPECT_EQ(ReadWhole(dir.Write("ended.htm", ended)), Readable(before));
    EXPECT_EQ(ReadableText(ended), Readable(before));
}

TEST(ReadReadableText, AnyOtherFileIsGivenAsItIs) {
    const std::string marker(protect::EncryptedPageMarker);
    const std::string large = std::string(200000, 'z') + "\x1a after byte 26\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a page", "<html><img src=a></html>"},
        {"large", large},
        {"the marker and more on its line", marker + " and more\r\nline\r\n"},
        {"the marker ended by a line feed alone", marker + "\nline\r\n"},
        {"a part of the marker", marker.substr(0, 10)},
        {"empty", ""},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t pieces = 0;
        EXPECT_EQ(ReadWhole(dir.Write("file.htm", c.bytes), &pieces), c.bytes);
        EXPECT_EQ(ReadableText(c.bytes), c.bytes);
        EXPECT_EQ(pieces, (c.bytes.size() + Piece - 1) / Piece);
    }
}

TEST(ReadReadableText, OnlyRegularFilesAreReadAndAStopIsHeard) {
    testing::TempDir dir;
    const std::string page = dir.Write("page.htm", std::string(300000, 'p'));
    ASSERT_EQ(::symlink(page.c_str(), (dir / "link.htm").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.htm").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWhole(dir / "link.htm"));
    EXPECT_FALSE(ReadWhole(dir / "fifo.htm"));
    EXPECT_FALSE(ReadWhole(dir.Path()));
    EXPECT_FALSE(ReadWhole(dir / "missing.htm"));

    std::size_t pieces = 0;
    EXPECT_FALSE(ReadReadableText(page, [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2u);
}

} // namespace
} // namespace vellumark::references
