/*
 * Checks the file helpers. FileExists accepts regular files, directly or through a symlink, and
 * rejects everything else. ReadFileBytes reads a whole file into a string; on failure it throws
 * IoError carrying errno and leaves the output empty. ReadableFiles picks whether a non-regular
 * file such as a FIFO is refused at once or read to its end.
 */
#include "support/files.h"

#include "support/io_error.h"
#include "test_support/temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vellumark::support {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A dangling link, a directory, a missing name and an empty path must all give false.
TEST(Files, FileExistsForFilesAndLinksToThemOnly) {
    TempDir dir;
    WriteFile(dir / "page.htm", "x");
    ASSERT_EQ(::symlink((dir / "page.htm").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_TRUE(FileExists(dir / "page.htm"));
    EXPECT_TRUE(FileExists(dir / "link"));
    EXPECT_FALSE(FileExists(dir / "dangling"));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(FileExists(""));
}

// The error carries errno, so that the book tool words its own message from it.
int ReadError(const std::string& path, ReadableFiles kinds) {
    // Pre-filled so the check below can see that a failed read empties the buffer instead of
    // leaving old content.
    std::string bytes = "stale";
    try {
        ReadFileBytes(path, bytes, kinds);
    } catch (const IoError& error) {
        EXPECT_TRUE(bytes.empty());
        return error.Error();
    }
    // 0 means nothing was thrown; no failure row expects 0, so a read that wrongly succeeds fails
    // the comparison.
    return 0;
}

TEST(Files, ReadFileBytesReadsWholeFilesAndSaysWhyNot) {
    TempDir dir;
    // 3 << 20 is 3 MiB.
    const std::string big(3 << 20, 'b'); // more than one piece of the reading loop
    WriteFile(dir / "big", big);
    std::string bytes = "stale";
    ReadFileBytes(dir / "big", bytes, ReadableFiles::RegularOnly);
    EXPECT_EQ(bytes, big);
    WriteFile(dir / "empty", "");
    EXPECT_EQ(ReadFileBytes(dir / "empty"), "");

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        ReadableFiles kinds;
        int error;
    } failures[] = {
        {dir / "missing", ReadableFiles::RegularOnly, ENOENT},
        {dir / "missing", ReadableFiles::AnyKind, ENOENT},
        {dir.Path(), ReadableFiles::RegularOnly, EISDIR},
        {dir.Path(), ReadableFiles::AnyKind, EISDIR},
        // Refused at once, never waited on.
        {dir / "fifo", ReadableFiles::RegularOnly, EINVAL},
    };
    for (const auto& c : failures) {
        EXPECT_EQ(ReadError(c.path, c.kinds), c.error) << c.path;
    }
}

TEST(Files, ReadFileBytesReadsAPipeToItsEndWhenAskedTo) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO waits until both ends are open, so the writer needs its own thread; the read
    // with AnyKind then runs until the writer closes its end.
    std::thread writer([&] { WriteFile(fifo, "secret\n"); });
    std::string bytes;
    ReadFileBytes(fifo, bytes, ReadableFiles::AnyKind);
    writer.join();
    EXPECT_EQ(bytes, "secret\n");
}

} // namespace
} // namespace vellumark::support
