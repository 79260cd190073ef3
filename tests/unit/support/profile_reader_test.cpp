/*
 * Tests ProfileReader, which reads string and integer values by section and key from an INI-style
 * file given to its constructor. The tables fix its rules. Names match regardless of case and
 * surrounding blanks, and the first of duplicate keys wins. One pair of matching outer quotes is
 * removed, values are cut to 1023 bytes, and a leading byte-order mark is skipped. A missing file
 * yields every default. Integers take decimal, 0x or $ hex with a sign. Trailing junk or a value
 * beyond 32 bits gives the default.
 */
#include "support/profile_reader.h"

#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

using testing::TempFolder;

struct TextCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* defaultValue;
    std::string expected;
};

TEST(ProfileReader, ReadStringKeepsTheReadingContract) {
    // Each case rewrites KESTRA.CFG and builds a new reader over it.
    const TextCase cases[] = {
        {"plain value", "[A]\r\nk=v\r\n", "A", "k", "d", "v"},
        {"missing key gives default", "[A]\nk=v\n", "A", "other", "d", "d"},
        {"missing section gives default", "[A]\nk=v\n", "B", "k", "d", "d"},
        {"empty value is not the default", "[A]\nk=\n", "A", "k", "d", ""},
        {"blank value is empty", "[A]\nk=   \t\n", "A", "k", "d", ""},
        {"section and key ignore case", "[Buttons]\nBACKTEXT=x\n", "buttons", "BackText", "d", "x"},
        {"blanks around names and value", "  [ A ]  \n  k  =  v w  \n", "A", "k", "d", "v w"},
        {"double quotes removed", "[A]\nk=\"  v \"\n", "A", "k", "d", "  v "},
        {"single quotes removed", "[A]\nk='v'\n", "A", "k", "d", "v"},
        {"unmatched quotes stay", "[A]\nk=\"v'\n", "A", "k", "d", "\"v'"},
        {"lone quote stays", "[A]\nk=\"\n", "A", "k", "d", "\""},
        {"inner quotes stay", "[A]\nk=a\"b\"\n", "A", "k", "d", "a\"b\""},
        {"first of duplicate keys", "[A]\nk=1\nk=2\n", "A", "k", "d", "1"},
        {"key outside any section ignored", "k=1\n[A]\n", "A", "k", "d", "d"},
        {"value may hold '='", "[A]\nk=a=b\n", "A", "k", "d", "a=b"},
        {"comment lines skipped", "[A]\n;k=1\n", "A", ";k", "d", "d"},
        {"no final line end", "[A]\nk=last", "A", "k", "d", "last"},
        {"keys of a later section are its own", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "d", "2"},
        {"a byte-order mark keeps the first section", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "A", "k", "d", "v"},
        {"a byte-order mark keeps a first section with blanks", "\xEF\xBB\xBF  [A]\nk=v\n", "A", "k", "d",
         "v"},
        {"value cut to 1023 bytes", "[A]\nk=" + std::string(1500, 'x') + "\n", "A", "k", "d",
         std::string(1023, 'x')},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileReader reader(folder.Write("KESTRA.CFG", c.file));
        EXPECT_EQ(reader.ReadString(c.section, c.key, c.defaultValue), c.expected);
    }
}

// The reader is built over a path that does not exist, and both kinds of read then give their
// defaults.
TEST(ProfileReader, MissingFileGivesEveryDefault) {
    TempFolder folder;
    const ProfileReader reader(folder / "absent.cfg");
    EXPECT_EQ(reader.ReadString("A", "k", "dflt"), "dflt");
    EXPECT_EQ(reader.ReadInteger("A", "k", 2), 2);
}

TEST(ProfileReader, ReadIntegerKeepsTheReadingContract) {
    // An expected 2 is the default and marks a refused value; no accepted value in this table
    // parses to 2.
    struct Case {
        const char* value;
        std::int32_t expected;
    } cases[] = {
        {"800", 800},
        {"0x320", 800},
        {"0X320", 800},
        {"$320", 800},
        {"-5", -5},
        {"+7", 7},
        {"  42", 42},
        {"800px", 2},
        {"", 2},
        {"0x", 2},
        {"0x-1", 2},
        {"abc", 2},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 2},
        {"0x7FFFFFFF", 2147483647},
        {"0x80000000", 2},
        {"-$10", -16},
        {"$", 2},
        {"0x1g", 2},
        {"\"1\"", 1},
        {"12 ", 12},
        {"1 2", 2},
        {"0", 0},
        {"007", 7},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // 2147483647 and -2147483648 both parse, while one past the top or 0x80000000 is refused.
        // Quotes are removed as in ReadString, so "1" gives 1.
        const ProfileReader reader(folder.Write("w.cfg", std::string("[Window]\nWidth=") + c.value + "\n"));
        EXPECT_EQ(reader.ReadInteger("Window", "Width", 2), c.expected);
    }
}

} // namespace
} // namespace vellumark::support
