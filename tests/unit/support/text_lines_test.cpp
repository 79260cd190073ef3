/*
 * Checks the line splitters and the joiner. Page splitting ends lines at CR LF or a lone CR, keeps
 * a lone LF inside the line and stops at byte 26. Ini splitting also breaks at a lone LF and stops
 * at byte 0. Joining ends every line with CR LF. The splitter that keeps endings returns each
 * line's text and ending, so putting them back together gives the input unchanged.
 */
#include "support/text_lines.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

using Lines = std::vector<std::string>;

// One input with the expected result of each splitter, so every case checks both rule sets on the
// same bytes.
struct SplitCase {
    const char* name;
    std::string bytes;
    Lines page;
    Lines ini;
};

TEST(TextLinesTest, SplitsByPageAndIniRules) {
    const SplitCase cases[] = {
        {"empty", "", {}, {}},
        {"one line without end", "abc", {"abc"}, {"abc"}},
        {"crlf ends", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"lone cr ends", "a\rb\r", {"a", "b"}, {"a", "b"}},
        {"lone lf is a byte of the line in pages", "a\nb\n", {"a\nb\n"}, {"a", "b"}},
        {"only one lf skipped after cr", "a\r\n\nb", {"a", "\nb"}, {"a", "", "b"}},
        {"blank lines kept", "a\r\n\r\n\r\nb", {"a", "", "", "b"}, {"a", "", "", "b"}},
        {"lf cr is two breaks in ini", "a\n\rb", {"a\n", "b"}, {"a", "", "b"}},
        {"byte 26 ends a page",
         std::string("a\r\nb\x1a\r\nc", 8),
         {"a", "b"},
         {"a", std::string("b\x1a", 2), "c"}},
        {"byte 0 ends ini text",
         std::string("a\r\nb\0c\r\nd", 9),
         {"a", std::string("b\0c", 3), "d"},
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPageLines(c.bytes), c.page);
        EXPECT_EQ(SplitIniLines(c.bytes), c.ini);
    }
}

TEST(TextLinesTest, EveryWrittenLineEndsWithCrLf) {
    EXPECT_EQ(JoinTextLines({}), "");
    // One empty line still gets its CR LF, so an empty list and a single empty line give different
    // output.
    EXPECT_EQ(JoinTextLines({""}), "\r\n");
    EXPECT_EQ(JoinTextLines({"a", "", "b\n"}), "a\r\n\r\nb\n\r\n");
    const Lines lines = {"one", "", "three\n", "x"};
    // The round trip holds because page splitting keeps "three\n" whole, and the CR LF after the
    // last line "x" does not add an empty line.
    EXPECT_EQ(SplitPageLines(JoinTextLines(lines)), lines);
}

TEST(TextLinesTest, LinesKeepingEndsGiveBackTheInputExactly) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<TextLine> lines;
    } cases[] = {
        {"empty", "", {}},
        {"every kind of ending", "a\r\nb\nc\rd", {{"a", "\r\n"}, {"b", "\n"}, {"c", "\r"}, {"d", ""}}},
        {"line feed then carriage return is two breaks", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
        {"break at the very end", "a\r\n", {{"a", "\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each line's ending is kept apart from its text, and a last line with no break has an
        // empty ending.
        const auto lines = SplitLinesKeepingEnds(c.bytes);
        EXPECT_EQ(lines, c.lines);
        std::string joined;
        for (const auto& line : lines) {
            joined += line.text + line.ending;
        }
        // Concatenating text and ending must rebuild every input byte, endings included.
        EXPECT_EQ(joined, c.bytes);
    }
}

} // namespace
} // namespace vellumark::support
