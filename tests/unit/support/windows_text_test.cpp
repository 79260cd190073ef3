#include "support/windows_text.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

// Every byte of the code page's upper control range, with the character Windows reads for it.
TEST(Windows1252, ReadsTheUpperControlRangeAsWindowsDoes) {
    const struct {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {0x80, "\u20AC"},
        {0x81, "\u0081"},
        {0x82, "\u201A"},
        {0x83, "\u0192"},
        {0x84, "\u201E"},
        {0x85, "\u2026"},
        {0x86, "\u2020"},
        {0x87, "\u2021"},
        {0x88, "\u02C6"},
        {0x89, "\u2030"},
        {0x8A, "\u0160"},
        {0x8B, "\u2039"},
        {0x8C, "\u0152"},
        {0x8D, "\u008D"},
        {0x8E, "\u017D"},
        {0x8F, "\u008F"},
        {0x90, "\u0090"},
        {0x91, "\u2018"},
        {0x92, "\u2019"},
        {0x93, "\u201C"},
        {0x94, "\u201D"},
        {0x95, "\u2022"},
        {0x96, "\u2013"},
        {0x97, "\u2014"},
        {0x98, "\u02DC"},
        {0x99, "\u2122"},
        {0x9A, "\u0161"},
        {0x9B, "\u203A"},
        {0x9C, "\u0153"},
        {0x9D, "\u009D"},
        {0x9E, "\u017E"},
        {0x9F, "\u0178"},
        // Latin-1 above and below the range.
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0xA0, "\u00A0"},
        {0xC9, "\u00C9"},
        {0xE9, "\u00E9"},
        {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Windows1252ToUtf8(byte), c.utf8);
        // And back again: each of the 256 bytes has its one character.
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), byte);
    }
}

TEST(Windows1252, EveryByteGoesThereAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToWindows1252(utf8), all);
}

TEST(Windows1252, TextThatIsValidUtf8StaysAsItIs) {
    const struct {
        const char* text;
        bool valid;
        const char* read;
    } cases[] = {
        {"", true, ""},
        {"index.html", true, "index.html"},
        {"caf\xC3\xA9.htm", true, "caf\xC3\xA9.htm"},
        {"\xF0\x9D\x84\x9E", true, "\xF0\x9D\x84\x9E"},
        {"caf\xE9.htm", false, "caf\xC3\xA9.htm"},
        {"\x93quoted\x94", false, "\u201Cquoted\u201D"},
        // Malformed UTF-8: a lone continuation, a cut sequence, an overlong form, a surrogate,
        // past U+10FFFF.
        {"\x80", false, "\u20AC"},
        {"a\xC3", false, "a\u00C3"},
        {"\xC0\xAF", false, "\u00C0\u00AF"},
        {"\xED\xA0\x80", false, "\u00ED\u00A0\u20AC"},
        {"\xF4\x90\x80\x80", false, "\u00F4\u0090\u20AC\u20AC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        EXPECT_EQ(TextFromWindows(c.text), c.read);
    }
}

TEST(Windows1252, CharactersTheCodePageLacksHaveNoForm) {
    EXPECT_EQ(Utf8ToWindows1252("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(Utf8ToWindows1252("\u0100"), std::nullopt);           // Latin A with macron
    EXPECT_EQ(Utf8ToWindows1252("\xF0\x9D\x84\x9E"), std::nullopt); // outside the basic plane
    EXPECT_EQ(Utf8ToWindows1252("caf\xE9"), std::nullopt);          // not UTF-8 to begin with
}

} // namespace
} // namespace vellumark::support
