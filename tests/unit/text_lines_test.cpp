/*
 * Runs the same bytes through two splitting rules. Page lines end only at CR LF or a lone CR; a
 * lone LF stays in its line, and byte 26 ends the page. Ini lines end at CR, LF or CR LF, and byte
 * 0 ends the text. A final line end adds no empty line in either rule. JoinTextLines ends every
 * line with CR LF, and splitting its output as a page gives the lines back.
 */
#include "support/text_lines.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

using Lines = std::vector<std::string>;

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
    EXPECT_EQ(JoinTextLines({""}), "\r\n");
    // "b\n" keeps its LF and still gets CR LF, so page splitting returns "b\n" unchanged; the
    // round trip below depends on that.
    EXPECT_EQ(JoinTextLines({"a", "", "b\n"}), "a\r\n\r\nb\n\r\n");
    const Lines lines = {"one", "", "three\n", "x"};
    EXPECT_EQ(SplitPageLines(JoinTextLines(lines)), lines);
}

} // namespace
} // namespace vellumark::support
