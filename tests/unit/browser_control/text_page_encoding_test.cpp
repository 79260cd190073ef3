/*
 * Checks which encoding TextPageEncoding picks for a page. A .txt page whose bytes are valid UTF-8
 * gets UTF-8, including an empty page and one with a byte-order mark. Any other .txt page gets
 * windows-1252, and so does one that cannot be read. Any other ending gets no encoding. Each case
 * writes its bytes into a fresh temporary folder before the page is judged.
 */
#include "browser_control/text_page_encoding.h"

#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellumark::browser_control {
namespace {

using testing::TempFolder;

// A text page of `size` bytes of ASCII with `middle` placed so that it straddles byte `at`.
std::string AsciiAround(std::size_t size, std::size_t at, const std::string& middle) {
    // Example: size 3*65536, at 65536 and a 4-byte middle start the middle at byte 65534, so two
    // bytes fall in each of the first two pieces. `at` must be at least half the middle's length,
    // or the start wraps below zero.
    std::string text(size, 'a');
    text.replace(at - middle.size() / 2, middle.size(), middle);
    return text;
}

// "é" is C3 A9 in UTF-8 and E9 in Windows-1252. A page is judged in 64 KiB pieces, so the large
// ones put a character across two pieces.
TEST(TextPageEncoding, ValidUtf8IsUtf8AndAnythingElseWindows1252) {
    // Matches the 64 KiB piece size named above, so the large cases land on the first and third
    // pieces.
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    const std::optional<std::string> utf8 = "UTF-8";
    const std::optional<std::string> windows = "windows-1252";
    // An `expected` of std::nullopt means no encoding is chosen.
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::optional<std::string> expected;
    } cases[] = {
        {"UTF-8 letters", "notes.txt", "caf\xC3\xA9 \xE2\x82\xAC\r\n", utf8},
        {"plain ASCII", "notes.txt", "cafe\r\n", utf8},
        {"empty", "notes.txt", "", utf8},
        {"byte-order mark", "notes.txt",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         utf8},
        {"Windows-1252 letters", "notes.txt", "caf\xE9 \x80\r\n", windows},
        {"another letter case of the ending", "NOTES.TXT", "caf\xE9", windows},
        {"a character cut off at the end", "notes.txt", "caf\xC3", windows},
        {"an overlong form", "notes.txt", "\xC0\xAF", windows},
        {"a character across two pieces", "big.txt", AsciiAround(3 * kPiece, kPiece, "\xF0\x9D\x84\x9E"),
         utf8},
        {"a character across two pieces, one byte short", "big.txt",
         AsciiAround(3 * kPiece, kPiece, "\xF0\x9D\x84"), windows},
        {"one Windows letter far into a large page", "big.txt",
         AsciiAround(3 * kPiece, 2 * kPiece + 7, "\xE9"), windows},
        {"an HTML page keeps the view's default", "page.html", "caf\xC3\xA9", std::nullopt},
        {"a name that only holds .txt", "notes.txt.html", "caf\xE9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's file from being seen by the next, even where
        // two cases share a file name.
        TempFolder folder;
        EXPECT_EQ(TextPageEncoding(folder.Write(c.file, c.bytes)), c.expected);
    }
}

// Neither file is written. The answer for a missing page follows its name alone: windows-1252 for
// .txt and nothing for .html.
TEST(TextPageEncoding, ATextPageThatCannotBeReadKeepsTheDefaultOfWindowsBooks) {
    TempFolder folder;
    EXPECT_EQ(TextPageEncoding(folder / "gone.txt"), "windows-1252");
    EXPECT_EQ(TextPageEncoding(folder / "gone.html"), std::nullopt);
}

} // namespace
} // namespace vellumark::browser_control
