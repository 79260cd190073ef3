/*
 * Tests StaleFolderSweep, which removes folders left under a base folder by viewers that are no
 * longer running, and does it on a thread of its own. Start takes the base path and a callback
 * that the sweep asks while it works; when the callback returns true, the sweep ends. Each test
 * plants one dead viewer's folder of small pages and checks that it goes away, or that after a
 * stop it still has its in-use marker.
 */
#include "app/stale_folder_sweep.h"

#include "support/stale_folders.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vellumark::app {
namespace {

// Builds base/vellumark-dead01 with `files` small pages and marks it in use.
std::string DeadViewerFolder(const testing::TempFolder& base, int files) {
    std::string folder = base / "vellumark-dead01";
    for (int i = 0; i < files; ++i) {
        base.Write("vellumark-dead01/p" + std::to_string(i) + ".htm", "page");
    }
    support::MarkFolderInUse(folder + "/"); // the lock goes with the result: its viewer is gone
    return folder;
}

TEST(StaleFolderSweep, RemovesDeadViewersFoldersOnAThreadOfItsOwn) {
    testing::TempFolder base;
    const std::string dead = DeadViewerFolder(base, 20);
    StaleFolderSweep sweep;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> askedElsewhere = false;
    // askedElsewhere becomes true the first time the callback runs on any thread other than the
    // test's, and then stays true.
    sweep.Start(base.path(), [&] {
        askedElsewhere = askedElsewhere || std::this_thread::get_id() != caller;
        return false;
    });
    EXPECT_TRUE(testing::GoesSoon(dead));
    sweep.Stop();
    EXPECT_TRUE(askedElsewhere);
}

// Shutdown, or a termination signal, ends the removal where it is; the folder keeps its mark.
TEST(StaleFolderSweep, StopsWhenTheViewerEnds) {
    testing::TempFolder base;
    const std::string dead = DeadViewerFolder(base, 200);
    std::atomic<int> asked = 0;
    StaleFolderSweep ending;
    // The callback returns true from its 21st call, so asked can reach at most 21 only if the
    // sweep stops at the first true.
    ending.Start(base.path(), [&] { return ++asked > 20; });
    ending.Stop();
    EXPECT_LE(asked.load(), 21);
    EXPECT_TRUE(std::filesystem::exists(dead + "/" + support::FolderInUseMarker));

    // Stop at shutdown: the removal ends within a file or two of it.
    std::atomic<bool> started = false;
    std::atomic<bool> stopping = false;
    StaleFolderSweep shutDown;
    // The callback holds the sweep at its first question until stopping is set, so Stop comes when
    // barely any file is gone. More than 150 of the 200 pages must remain.
    shutDown.Start(base.path(), [&] {
        started = true;
        while (!stopping) {
            std::this_thread::yield();
        }
        return false;
    });
    EXPECT_TRUE(testing::HoldsWithin(std::chrono::seconds(10), [&] { return started.load(); }));
    stopping = true;
    shutDown.Stop();
    EXPECT_TRUE(std::filesystem::exists(dead + "/" + support::FolderInUseMarker));
    EXPECT_GT(std::distance(std::filesystem::directory_iterator(dead), std::filesystem::directory_iterator()),
              150);

    // Stop without Start must simply return.
    StaleFolderSweep neverStarted;
    neverStarted.Stop();
}

} // namespace
} // namespace vellumark::app
