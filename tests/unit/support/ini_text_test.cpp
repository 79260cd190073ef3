/*
 * Checks IniText, an in-memory document of lines kept over a file. OpenIniText loads the file; a
 * folder in its place counts as no file and leaves a reason in IgnoredReason. ReadIniValue looks a
 * key up by section and key name, ignoring letter case and surrounding spaces. WriteIniValue
 * changes the first matching section and saves the file at once. CloseIniText rewrites the file
 * with CRLF line ends and discards the document, even when that write fails. The fixture reuses
 * one path, so each case opens and closes in turn.
 */
#include "support/ini_text.h"

#include "support/io_error.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vellumark::support {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class IniTextTest : public ::testing::Test {
protected:
    // Opens a document holding `content`.
    void Load(const std::string& content) {
        // The file must exist with its content before opening, since the document is read from it
        // at open time.
        WriteFile(path, content);
        ini.OpenIniText(path);
    }

    TempDir folder;
    // Depends on folder being declared and built first; members are initialised in declaration
    // order.
    std::string path = folder / "store.pwf";
    IniText ini;
};

struct ReadCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string expected;
};

TEST_F(IniTextTest, ReadsByTheTextRules) {
    const ReadCase cases[] = {
        {"no lines gives the default", "", "A", "PW", "dflt"},
        {"missing section gives the default", "[B]\r\nPW=1\r\n", "A", "PW", "dflt"},
        {"case and spaces ignored in names", "[  Nopage ]\r\n  pw  =  secret  \r\n", "nopage", "PW",
         "secret"},
        {"header anywhere in its line", "junk [Book] more\r\nPW=x\r\n", "BOOK", "pw", "x"},
        {"header without a closing bracket after it", "] [Open\r\nPW=y\r\n", "open", "PW", "y"},
        {"first of two sections wins", "[A]\r\nPW=first\r\n[A]\r\nPW=second\r\n", "A", "PW", "first"},
        {"key missing from its section read from a later one", "[A]\r\nX=1\r\n[B]\r\nPW=later\r\n", "A", "PW",
         "later"},
        {"empty value is not the default", "[A]\r\nPW=\r\n", "A", "PW", ""},
        {"split at the first equals sign", "[A]\r\nPW=a=b\r\n", "A", "PW", "a=b"},
        {"tabs are not trimmed", "[A]\r\nPW=\tv\t\r\n", "A", "PW", "\tv\t"},
        {"tab around a name keeps it from matching", "[A]\r\n\tPW=v\r\n", "A", "PW", "dflt"},
        {"semicolon is no comment", "[A]\r\n;PW=v\r\nPW=w\r\n", "A", ";pw", "v"},
        {"keys before the section are not seen", "PW=early\r\n[A]\r\n", "A", "PW", "dflt"},
        {"line feed and zero byte rules", std::string("[A]\nPW=z\n\0[A]\r\nPW=no", 20), "A", "PW", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.content);
        EXPECT_EQ(ini.ReadIniValue(c.section, c.key, "dflt"), c.expected);
        // Closing after each row discards the document so the next Load starts fresh on the same
        // path.
        ini.CloseIniText();
    }
}

TEST_F(IniTextTest, NewFileGetsThreeLinesAndCloseKeepsThem) {
    // The path does not exist yet, so the document starts empty; a new section is still written
    // after a blank line, giving the leading CRLF below.
    ini.OpenIniText(path);
    ini.WriteIniValue("Nopage", "PW", "abc");
    const std::string expected = "\r\n[Nopage]\r\nPW=abc\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    ini.CloseIniText();
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_FALSE(ini.IsOpen());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits; the file must be readable and writable by
    // its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

struct WriteCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string value;
    std::string expected;
};

// In the bracket row, any line holding '[' ends the walk through the section, so the key is added
// straight after the header and the later PW line stays.
TEST_F(IniTextTest, WritesInTheFirstMatchingSection) {
    const WriteCase cases[] = {
        {"key case kept, spaces around equals dropped", "[A]\r\n  PW  = old \r\n", "a", "pw", "new",
         "[A]\r\nPW=new\r\n"},
        {"first of two sections changed", "[A]\r\nPW=1\r\n[A]\r\nPW=2\r\n", "A", "PW", "3",
         "[A]\r\nPW=3\r\n[A]\r\nPW=2\r\n"},
        {"new section appended after a blank line", "[A]\r\nPW=1\r\n", "B c", "PW", "2",
         "[A]\r\nPW=1\r\n\r\n[B c]\r\nPW=2\r\n"},
        {"key missing here but in a later section is added here", "[A]\r\nX=1\r\n\r\n[B]\r\nPW=2\r\n", "A",
         "PW", "9", "[A]\r\nX=1\r\nPW=9\r\n\r\n[B]\r\nPW=2\r\n"},
        {"bracket inside a value stops the walk", "[A]\r\nX=1\r\nY=[z]\r\nPW=old\r\n", "A", "PW", "new",
         "[A]\r\nPW=new\r\nX=1\r\nY=[z]\r\nPW=old\r\n"},
        {"next header right after the matching one", "[A]\r\n[B]\r\nPW=b\r\n", "A", "PW", "a",
         "[A]\r\nPW=a\r\n[B]\r\nPW=b\r\n"},
        {"matching header is the last line", "X=1\r\n[A]", "A", "PW", "v", "X=1\r\n[A]\r\nPW=v\r\n"},
        {"free text and blank lines survive", "hello\r\n\r\n[A]\r\nfree text\r\n", "A", "PW", "v",
         "hello\r\n\r\n[A]\r\nfree text\r\nPW=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.content);
        ini.WriteIniValue(c.section, c.key, c.value);
        EXPECT_EQ(ReadFile(path), c.expected);
        // A write must be readable back at once from the same open document.
        EXPECT_EQ(ini.ReadIniValue(c.section, c.key, "dflt"), c.value);
        ini.CloseIniText();
        // Close leaves the text unchanged, since writing already produced CRLF ends.
        EXPECT_EQ(ReadFile(path), c.expected);
    }
}

TEST_F(IniTextTest, OpenAndCloseRewritesWithCrLfEnds) {
    // A bare "\n", a bare "\r" and a missing final line end each become CRLF on close.
    Load("[A]\nPW=1\rX=2");
    ini.CloseIniText();
    EXPECT_EQ(ReadFile(path), "[A]\r\nPW=1\r\nX=2\r\n");
}

TEST_F(IniTextTest, UnreadableOrUnwritablePathsRaise) {
    // A folder where the file should be counts as no file, and cannot be replaced.
    const std::string asFolder = folder / "folder.pwf";
    // A folder where the file should be: opening still succeeds, but close cannot replace it.
    ASSERT_EQ(::mkdir(asFolder.c_str(), 0700), 0);
    EXPECT_NO_THROW(ini.OpenIniText(asFolder));
    EXPECT_NE(ini.IgnoredReason(), "");
    EXPECT_THROW(ini.CloseIniText(), IoError);

    // The parent folder does not exist, so the save that each write makes fails.
    ini.OpenIniText(folder / "missing/store.pwf");
    EXPECT_THROW(ini.WriteIniValue("A", "PW", "1"), IoError);
    // The change stays in memory; a failed close still discards the document.
    EXPECT_EQ(ini.ReadIniValue("A", "PW", "dflt"), "1");
    EXPECT_THROW(ini.CloseIniText(), IoError);
    // The document is gone even though close threw.
    EXPECT_FALSE(ini.IsOpen());
    ini.OpenIniText(path);
    // This path was never written in this test, so an empty document shows that nothing from the
    // earlier document carried over.
    EXPECT_TRUE(ini.Lines().empty());
}

} // namespace
} // namespace vellumark::support
