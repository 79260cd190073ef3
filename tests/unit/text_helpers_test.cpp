/*
 * Pins down the text helpers by example. FileNamePart takes what follows the last '/', '\\' or ':'
 * and caps it at 255 bytes. TrimSpaces removes spaces but not tabs. LeftText and RightText clamp
 * counts that are zero, negative or past the end. Case folding changes ASCII letters only.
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
        {"a.htm", "a.htm"},           {"book/KESTRA.CFG", "KESTRA.CFG"}, {"docs\\kestra.cfg", "kestra.cfg"},
        {"c:name.txt", "name.txt"},   {"dir/", ""},                      {"a/b\\c:d", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path), c.expected);
    }
    // 300 'n's after the separator come back as 255 bytes.
    EXPECT_EQ(FileNamePart("x/" + std::string(300, 'n')).size(), 255u);
}

TEST(TextHelpers, TrimLeftRight) {
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(TrimSpaces("\tab\t"), "\tab\t");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(LeftText("abc", 0), "");
    EXPECT_EQ(LeftText("abc", -1), "");
    EXPECT_EQ(LeftText("abc", 2), "ab");
    EXPECT_EQ(LeftText("abc", 9), "abc");
    EXPECT_EQ(RightText("abc", 2), "bc");
    EXPECT_EQ(RightText("abc", 9), "abc");
    EXPECT_EQ(RightText("abc", 0), "");
}

TEST(TextHelpers, CaseFoldingTouchesAsciiLettersOnly) {
    // Bytes above 0x7F, and the characters next to the letter ranges such as '@', '[', '`' and
    // '{', must stay unchanged.
    EXPECT_EQ(AsciiLower("AbZ\xC4[@"), "abz\xC4[@");
    EXPECT_EQ(AsciiUpper("azB\xE4{`"), "AZB\xE4{`");
}

} // namespace
} // namespace vellumark::support
