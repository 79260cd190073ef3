/*
 * Tests CopyFileWithPrompts, which copies a source file over a destination and reports each
 * problem through a message box service. A recording fake stands in for the dialogs, and its
 * answers list drives the Retry/Abort and Yes/No choices. FakeMessageBoxWithAction also lets a
 * test change the file system while a box is up. The cases cover sizes around CopyBufferSize, a
 * missing source or a folder as source, the replace question, a FIFO source retried until a real
 * file appears, an unopenable destination, copying onto itself through a link, and a failing
 * write.
 */
#include "protect/copy_file.h"

#include "support/files.h"

#include "fakes/fake_message_box.h"
#include "test_support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::protect {
namespace {

using testing::FakeMessageBox;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageKind;

// The recording fake, plus something that happens in the world while a box is up.
class FakeMessageBoxWithAction : public FakeMessageBox {
public:
    // The base fake runs first, so the box is logged and its scripted answer chosen. Then
    // whileShown gets that answer and can act as if the reader changed something before answering.
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageKind kind,
                              MessageButtons buttons) override {
        const auto answer = FakeMessageBox::ShowMessage(text, title, kind, buttons);
        if (whileShown) {
            whileShown(answer);
        }
        return answer;
    }
    std::function<void(MessageAnswer)> whileShown;
};

class CopyFileTest : public ::testing::Test {
protected:
    TempDir folder;
    std::string source = folder / "page.htm";
    std::string destination = folder / "$.$";
    FakeMessageBoxWithAction boxes;
};

// Bytes vary with position, so a dropped, repeated or shifted block shows up. For example, i = 1
// gives 131 and i = 2 gives 262 & 0xFF = 6. The i / 256 term shifts the pattern every 256 bytes.
std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    }
    return bytes;
}

TEST_F(CopyFileTest, CopiesEveryByteAcrossBlockBoundaries) {
    // The sizes are zero, one, either side of CopyBufferSize, and past three full buffers. Between
    // them they exercise an empty copy, a partial last block and an exactly full last block.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, CopyBufferSize - 1, CopyBufferSize,
                             CopyBufferSize + 1, 3 * CopyBufferSize + 17}) {
        SCOPED_TRACE(size);
        const std::string bytes = PatternBytes(size);
        WriteFile(source, bytes);
        // The existing destination is longer than any copy, so the result must be cut to the
        // source's length.
        WriteFile(destination, std::string(20000, 'x')); // replaced, not merged
        EXPECT_TRUE(CopyFileWithPrompts(source, destination, false, boxes));
        EXPECT_EQ(ReadFile(destination), bytes);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CopyFileTest, MissingSourceLeavesDestinationUntouched) {
    WriteFile(destination, "kept");
    const std::string missing = folder / "missing.htm";
    EXPECT_FALSE(CopyFileWithPrompts(missing, destination, false, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "File not Found\r\n" + missing);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(ReadFile(destination), "kept");
}

TEST_F(CopyFileTest, AFolderIsNotASourceFile) {
    EXPECT_FALSE(CopyFileWithPrompts(folder.Path(), destination, false, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "File not Found\r\n" + folder.Path());
}

// Three rounds. No keeps the old bytes, and Yes replaces them. With the ask flag false no question
// comes, which shows in the box count staying at 2.
TEST_F(CopyFileTest, ReplaceQuestionOnlyWhenAsked) {
    WriteFile(source, "new");
    WriteFile(destination, "old");
    boxes.answers = {MessageAnswer::No};
    EXPECT_FALSE(CopyFileWithPrompts(source, destination, true, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "File Exists\r\nReplace " + destination);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ReadFile(destination), "old");

    boxes.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(CopyFileWithPrompts(source, destination, true, boxes));
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(boxes.shown.size(), 2u);

    WriteFile(destination, "old");
    EXPECT_TRUE(CopyFileWithPrompts(source, destination, false, boxes));
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// A FIFO exists but is no file to copy: it brings the insert-disk box rather than hanging the
// viewer, and Retry succeeds once a real file has taken its place.
TEST_F(CopyFileTest, UnopenableSourceIsRetriedUntilTheReaderGivesUp) {
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    const std::string insertDisk = "File not found " + source + "\r\nPlease Insert Disk with file " + source;

    // First run: Retry brings the box again and Abort ends with false. No destination file is left
    // behind.
    boxes.answers = {MessageAnswer::Retry, MessageAnswer::Abort};
    EXPECT_FALSE(CopyFileWithPrompts(source, destination, false, boxes));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, insertDisk);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::AbortRetry);
    EXPECT_FALSE(support::FileExists(destination));

    boxes.shown.clear();
    int retries = 0;
    // Second run: on the second Retry answer the FIFO is swapped for a real file before the next
    // attempt. The copy then succeeds after exactly two boxes.
    boxes.whileShown = [&](MessageAnswer answer) {
        if (answer == MessageAnswer::Retry && ++retries == 2) {
            ::unlink(source.c_str());
            WriteFile(source, "arrived");
        }
    };
    boxes.answers = {MessageAnswer::Retry, MessageAnswer::Retry};
    EXPECT_TRUE(CopyFileWithPrompts(source, destination, false, boxes));
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(ReadFile(destination), "arrived");
}

TEST_F(CopyFileTest, DestinationInMissingFolderBringsErrorOpening) {
    WriteFile(source, "x");
    const std::string nowhere = folder / "no/such/folder/$.$";
    EXPECT_FALSE(CopyFileWithPrompts(source, nowhere, false, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error Opening " + nowhere);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Abort);
}

// The link names the source itself, so opening the destination for writing could empty the bytes
// being read. The call must fail with Error Opening and leave the source as it was.
TEST_F(CopyFileTest, CopyOntoItselfKeepsTheBytes) {
    WriteFile(source, "precious");
    const std::string sameThroughLink = folder / "link.htm";
    ASSERT_EQ(::symlink(source.c_str(), sameThroughLink.c_str()), 0);
    EXPECT_FALSE(CopyFileWithPrompts(source, sameThroughLink, false, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error Opening " + sameThroughLink);
    EXPECT_EQ(ReadFile(source), "precious");
}

TEST_F(CopyFileTest, FailedWriteBringsIoErrorBox) {
    // /dev/full opens for writing but fails every write, which produces a write error without
    // filling a disk.
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    WriteFile(source, PatternBytes(100));
    EXPECT_FALSE(CopyFileWithPrompts(source, "/dev/full", false, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "I/O Error\r\nReading " + source + "\r\nWritting /dev/full\r\n");
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Abort);
}

} // namespace
} // namespace vellumark::protect
