// The book tool stopped by Ctrl+C or a kill while it copies a book: nothing of the copy is left.

#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace vellumark::testing {
namespace {

// The tool's scratch folders in `folder`: named as the viewer names its private folders.
int ScratchFolders(const std::string& folder) {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        found += entry.path().filename().string().rfind("vellumark-", 0) == 0 ? 1 : 0;
    }
    return found;
}

// An interrupted `list` (its copy of the book under way) removes its scratch copy and ends as the
// signal ends it.
TEST(BookToolInterrupt, ASignalDuringListLeavesNoScratchCopy) {
    const TempDir dir;
    // Gigabytes of zeros from a book of a few megabytes: the copy is still being written when the
    // signal comes.
    const std::string zeros(std::size_t{64} << 20, '\0');
    std::vector<ZipEntry> entries{DeflatedEntry("index.html", "<p>page</p>")};
    const ZipEntry big = DeflatedEntry("zeros.bin", zeros, 9);
    for (int copy = 0; copy < 40; ++copy) {
        entries.push_back(big);
        entries.back().name = "zeros" + std::to_string(copy) + ".bin";
    }
    const std::string book = dir / "book";
    WriteFile(book, FakeProgramBytes() + BuildZip(entries));
    const std::string tmp = dir / "tmp";
    MakeFolder(tmp);
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const std::string tool = VELLUMARK_BOOK_TOOL_EXE;
            ::execl(tool.c_str(), tool.c_str(), "list", book.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ScratchFolders(tmp) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(ScratchFolders(tmp), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well into the copy
        ASSERT_EQ(::kill(child, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ScratchFolders(tmp), 0);
    }
}

} // namespace
} // namespace vellumark::testing
