/*
 * Table-driven gtest checks for the text helpers: taking the name after the last '/', '\\' or ':'
 * with a 255-byte cap, trimming spaces, slicing from the left or right, cutting to a byte limit at
 * a UTF-8 character boundary, and ASCII-only case folding. Each table loop wraps its check in
 * SCOPED_TRACE, so a failure names the case that broke.
 */
#include "support/text_helpers.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

TEST(FileNamePart, TakesTheTextAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a.htm", "a.htm"},
        {"book/KESTRA.CFG", "KESTRA.CFG"},
        {"docs\\kestra.cfg", "kestra.cfg"},
        {"c:name.txt", "name.txt"},
        {"dir/", ""},
        {"a/b\\c:d", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path), c.expected);
    }
    // Three hundred name bytes after the folder come back cut to the 255-byte cap.
    EXPECT_EQ(FileNamePart("x/" + std::string(300, 'n')).size(), 255u);
    std::string accented; // 200 "é", two bytes each
    for (int i = 0; i < 200; ++i) {
        accented += "\xC3\xA9";
    }
    // The 200 two-byte characters make 400 bytes. The cap is 255, an odd number, so the last whole
    // character ends at byte 254. Keeping byte 255 would leave a lone lead byte.
    EXPECT_EQ(FileNamePart("x/" + accented), accented.substr(0, 254)) << "no character is cut in two";
}

TEST(TextHelpers, TrimLeftRight) {
    EXPECT_EQ(TrimSpaces("    "), "");
    // Only spaces are trimmed, so tabs at either end stay.
    EXPECT_EQ(TrimSpaces("\tab\t"), "\tab\t");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(LeftText("abc", 0), "");
    // A negative count is treated like zero.
    EXPECT_EQ(LeftText("abc", -1), "");
    EXPECT_EQ(LeftText("abc", 2), "ab");
    EXPECT_EQ(LeftText("abc", 9), "abc");
    EXPECT_EQ(RightText("abc", 2), "bc");
    EXPECT_EQ(RightText("abc", 9), "abc");
    EXPECT_EQ(RightText("abc", 0), "");
}

// "é" is C3 A9, "€" E2 82 AC, "𝄞" F0 9D 84 9E.
TEST(LeftTextAtCharBoundary, NeverEndsInsideACharacter) {
    // Each case pairs a label with the input, the byte limit and the exact prefix expected.
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"short text whole", "abc", 5, "abc"},
        {"exact length whole", "ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"plain bytes cut where asked", "abcdef", 4, "abcd"},
        {"cut after a whole character", "a\xC3\xA9z", 3, "a\xC3\xA9"},
        {"two-byte character split", "ab\xC3\xA9", 3, "ab"},
        {"three-byte character split after its lead", "a\xE2\x82\xAC", 2, "a"},
        {"three-byte character split before its last byte", "a\xE2\x82\xAC", 3, "a"},
        {"four-byte character split", "a\xF0\x9D\x84\x9E", 4, "a"},
        {"character at the very start", "\xE2\x82\xAC", 2, ""},
        {"Latin-1 bytes are cut as bytes", "caf\xE9s", 4, "caf\xE9"},
        {"stray continuation bytes are cut as bytes", "ab\x82\x82\x82\x82\x82", 4, "ab\x82\x82"},
        {"ASCII before continuation bytes", "a\x82\x82", 2, "a\x82"},
        {"Windows-1252 text is cut as bytes, UTF-8 look-alikes too", "ab\xC3\xA9\xE9", 3, "ab\xC3"},
        {"nothing asked for", "abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LeftTextAtCharBoundary(c.text, c.maxBytes), c.expected);
    }
    std::string euros;
    for (int i = 0; i < 100; ++i) {
        euros += "\xE2\x82\xAC";
    }
    // The 100 euro signs take 300 bytes. Since 255 is 85 × 3, the cut lands on a boundary and
    // keeps exactly 255 bytes.
    EXPECT_EQ(LeftTextAtCharBoundary(euros, 255).size(), 255u);
    // With one leading byte, the boundaries fall at 1 + 3k. The largest of them not above 255 is
    // 253, which is 84 euro signs.
    EXPECT_EQ(LeftTextAtCharBoundary("x" + euros, 255).size(), 253u);
}

TEST(TextHelpers, CaseFoldingTouchesAsciiLettersOnly) {
    // Only A–Z and a–z change. '@', '[', '`' and '{' sit right next to the letter ranges, and the
    // high bytes stay as they are.
    EXPECT_EQ(AsciiLower("AbZ\xC4[@"), "abz\xC4[@");
    EXPECT_EQ(AsciiUpper("azB\xE4{`"), "AZB\xE4{`");
}

} // namespace
} // namespace vellumark::support
