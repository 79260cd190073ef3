/*
 * Checks WrapText with a width measure that counts UTF-8 characters. The cases cover breaking at
 * spaces or after a '/', keeping existing line breaks, cutting a word with no break point at the
 * width, never splitting a character, and still moving on when the width is below one. A second
 * test wraps a long message at several widths and checks every output line against the width.
 */
#include "support/wrapped_text.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

// One unit per character, whatever its number of bytes.
int Characters(std::string_view text) {
    int count = 0;
    for (const char c : text) {
        // Every byte except a continuation byte (10xxxxxx) starts a character, so "é" (C3 A9)
        // counts as one.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

TEST(WrapText, BreaksLinesThatAreTooWide) {
    const struct {
        const char* what;
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"a short line stays", "File not found - a.htm", 40, "File not found - a.htm"},
        {"breaks at spaces", "one two three four five", 9, "one two\nthree\nfour five"},
        {"a word that just fits", "abcdefgh ij", 8, "abcdefgh\nij"},
        {"own line breaks stay", "first line\nsecond", 40, "first line\nsecond"},
        {"an empty line stays", "a\n\nb", 40, "a\n\nb"},
        {"a long path breaks after a folder", "in /tmp/some/folder/file.html now", 14,
         "in\n/tmp/some/\nfolder/\nfile.html now"},
        {"a word without separators breaks where it must", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"a character is never split", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        {"a width below one character still moves on", "abc", 0, "a\nb\nc"},
        {"empty text", "", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapText(c.text, c.width, Characters), c.expected);
    }
}

TEST(WrapText, NoLineIsWiderThanAskedWhereWordsAllow) {
    const std::string text =
        "File not found - no book is attached to /usr/local/lib/vellumark/a-very-long-folder-name/vellumark, "
        "no file was named on its command line, and there is no index.html or index.htm in /home/reader.";
    for (const int width : {20, 37, 60, 80}) {
        SCOPED_TRACE(width);
        const std::string wrapped = WrapText(text, width, Characters);
        std::size_t begin = 0;
        // The `<=` makes the loop check the line after the last '\n' as well. For "ab" the loop
        // checks 0..2, then begin becomes 3 and the loop stops.
        while (begin <= wrapped.size()) {
            // When find gives npos, the end is clamped to the text size, so the last line runs to
            // the end.
            const std::size_t end = std::min(wrapped.find('\n', begin), wrapped.size());
            EXPECT_LE(Characters(std::string_view(wrapped).substr(begin, end - begin)), width);
            begin = end + 1;
        }
    }
}

} // namespace
} // namespace vellumark::support
