/*
 * Tests the reading record: its text form, how it passes over damaged lines, and how loading and
 * saving treat whatever already stands where the record belongs in the state folder.
 * FormatReadingRecord and ParseReadingRecord are checked as a round trip. LoadReadingRecord and
 * SaveReadingRecord are checked against real files in a temporary folder, where links, FIFOs,
 * folders and oversized files are planted at the record's path.
 */
#include "app/reading_record.h"

#include "support/files.h"
#include "support/io_error.h"
#include "support/state_folder.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace vellumark::app {
namespace {

using testing::TempFolder;

TEST(ReadingRecord, EveryTextComesBackAsItWas) {
    ReadingRecord record;
    // The page name holds a tab and a percent sign, so the round trip also covers escaping.
    record.last = LastPlace{"chapter 2/page\t%1.html", 1234};
    record.bookmarks = {{"A title", "a.html"},
                        {"", "/home/reader/notes.txt"},
                        {"Tabs\tand\nlines\r and 100% \x01\x7f", "b/c.html"},
                        {"Übersicht — ☃", "ü.html"}};
    const std::string bytes = FormatReadingRecord(record);
    // Five lines come out: one "last" line and four "mark" lines. That is only possible if the
    // tabs and line breaks inside titles are escaped rather than written as they are.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5);
    EXPECT_EQ(ParseReadingRecord(bytes), record);
    // Empty input parses to an empty record.
    EXPECT_EQ(ParseReadingRecord(""), ReadingRecord{});
}

TEST(ReadingRecord, DamagedLinesArePassedOverAndTheRestCounts) {
    const struct {
        const char* line;
    } damaged[] = {
        {"last\t12"},         // a field short
        {"last\tx\ta.html"},  // no number
        {"last\t-5\ta.html"}, // below the top
        {"last\t99999999999999999999999\ta.html"},
        {"last\t12\t"},             // no page
        {"mark\t\ttitle"},          // no page
        {"mark\ta%2\ttitle"},       // an escape cut short
        {"mark\ta%zz\ttitle"},      // not hexadecimal
        {"mark\ta.html\tt\textra"}, // a field too many
        {"later\ta\tb"},            // a kind of line this version does not know
        {"\x01\x02\xff"},
    };
    for (const auto& [line] : damaged) {
        SCOPED_TRACE(::testing::PrintToString(std::string(line)));
        // Each damaged line sits between a good mark and a good last place, and both of those must
        // still be read, whatever the damaged line holds.
        const ReadingRecord record =
            ParseReadingRecord(std::string("mark\tgood.html\tGood\n") + line + "\nlast\t7\tkept.html");
        EXPECT_EQ(record.bookmarks, (std::vector<Bookmark>{{"Good", "good.html"}}));
        ASSERT_TRUE(record.last);
        EXPECT_EQ(*record.last, (LastPlace{"kept.html", 7}));
    }
}

// What stands where the book's record belongs, and what the viewer makes of it.
TEST(ReadingRecord, AFileThatIsNoRecordOfOursCountsAsNone) {
    const TempFolder root;
    const std::string folder = root / "vellumark";
    const std::string file = folder + "/reading-aaaa";
    // The elsewhere file holds a well-formed mark, so reading through a link would show up as a
    // bookmark named Secret.
    const std::string elsewhere = root.Write("elsewhere", "mark\tsecret.html\tSecret\n");
    const struct {
        const char* what;
        std::function<void()> plant;
    } planted[] = {
        {"nothing", [] {}},
        {"a damaged file", [&] { root.Write("vellumark/reading-aaaa", std::string("\0\xff\n\t\t\t%", 7)); }},
        {"a huge file",
         [&] { root.Write("vellumark/reading-aaaa", std::string(MaxReadingRecordBytes + 1, '\n')); }},
        {"a link to a record", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), file.c_str()), 0); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink((root / "nowhere").c_str(), file.c_str()), 0); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
    };
    for (const auto& [what, plant] : planted) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        plant();
        EXPECT_EQ(LoadReadingRecord(folder, "aaaa"), ReadingRecord{});
        // Keeping a record replaces whatever stood there, a link included, never what it names.
        ReadingRecord record;
        record.bookmarks = {{"Kept", "kept.html"}};
        // A folder at the record's path cannot be replaced, so the save fails with IoError.
        if (std::string(what) == "a folder") {
            EXPECT_THROW(SaveReadingRecord(folder, "aaaa", record), support::IoError);
            continue;
        }
        SaveReadingRecord(folder, "aaaa", record);
        EXPECT_EQ(LoadReadingRecord(folder, "aaaa"), record);
        // Saving over a link replaces the link itself; the file it pointed to keeps its bytes.
        EXPECT_EQ(support::ReadFileBytes(elsewhere), "mark\tsecret.html\tSecret\n");
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The record is saved as a plain file with mode 0600, whatever stood there before.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The largest record the viewer reads is still read.
    std::filesystem::remove_all(file);
    // This is MaxReadingRecordBytes - 1 bytes: 12 bytes before the title, MaxReadingRecordBytes -
    // 14 title bytes and the newline. The planted huge file is two bytes longer and is refused.
    root.Write("vellumark/reading-aaaa",
               "mark\tx.html\t" + std::string(MaxReadingRecordBytes - 14, 'x') + "\n");
    EXPECT_EQ(LoadReadingRecord(folder, "aaaa").bookmarks.size(), 1u);
}

TEST(ReadingRecord, AStateFolderThatCannotBeWrittenIsNamed) {
    const TempFolder root;
    const std::string plain = root.Write("plain", "");
    try {
        // The save has to fail because vellumark would have to be created under a plain file.
        SaveReadingRecord(plain + "/vellumark", "aaaa", ReadingRecord{});
        FAIL() << "kept under a file";
    } catch (const support::IoError& error) {
        // The error message names the plain file that stands in the way.
        EXPECT_NE(std::string(error.what()).find(plain), std::string::npos) << error.what();
    }
    // A state folder that is a link is not written through.
    const std::string linked = root / "linked";
    ASSERT_EQ(::symlink(root.path().c_str(), linked.c_str()), 0);
    // The state folder is a link to root, so if the save went through it the record would appear
    // as root/reading-aaaa.
    EXPECT_THROW(SaveReadingRecord(linked, "aaaa", ReadingRecord{}), support::IoError);
    EXPECT_FALSE(support::FileExists(root / "reading-aaaa"));
    // Nothing to read there either.
    EXPECT_EQ(LoadReadingRecord(plain + "/vellumark", "aaaa"), ReadingRecord{});
}

} // namespace
} // namespace vellumark::app
