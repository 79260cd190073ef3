#include "support/stale_folders.h"

#include "support/private_folder.h"
#include "test_support/temp_dir.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vellumark::support {
namespace {

using testing::ListTree;
using testing::MakeFolder;
using testing::WriteFile;
using Strings = std::vector<std::string>;

class StaleFolders : public ::testing::Test {
protected:
    // A folder as a viewer makes and marks it, with some of a book in it; `keepLock` keeps its
    // viewer alive.
    std::string ViewerFolder(const std::string& name, bool keepLock) {
        std::string folder = base / name;
        MakeFolder(folder);
        MakeFolder(folder + "/docs");
        WriteFile(folder + "/docs/page.htm", "page");
        UniqueFd lock = MarkFolderInUse(folder + "/");
        EXPECT_TRUE(lock.Valid());
        if (keepLock) {
            locks_.push_back(std::move(lock));
        }
        return folder;
    }

    testing::TempDir base;
    testing::TempDir outside;

private:
    std::vector<UniqueFd> locks_;
};

TEST_F(StaleFolders, OnlyDeadViewersFoldersOfThisUserGo) {
    const std::string dead = ViewerFolder("vellumark-dead01", false);
    WriteFile(outside / "keep.txt", "keep");
    ASSERT_EQ(::symlink(outside.Path().c_str(), (dead + "/docs/out").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "keep.txt").c_str(), (dead + "/keep-link").c_str()), 0);

    ViewerFolder("vellumark-alive1", true);
    MakeFolder(base / "vellumark-nomark");          // no marker: not a viewer's folder
    ViewerFolder("vellumark-toolongname", false);   // not a name mkdtemp gives
    ViewerFolder("elsewhere-dead01", false);        // another prefix
    WriteFile(base / "vellumark-file01", "a file"); // not a folder
    ViewerFolder("vellumark-linked", false);        // reached only through a link:
    ASSERT_EQ(::rename((base / "vellumark-linked").c_str(), (outside / "linked").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "linked").c_str(), (base / "vellumark-link01").c_str()), 0);
    MakeFolder(base / "vellumark-lmark1"); // the marker is a link, not a file
    ASSERT_EQ(::symlink((outside / "keep.txt").c_str(),
                        (base / std::string("vellumark-lmark1/") + FolderInUseMarker).c_str()),
              0);
    MakeFolder(base / "vellumark-lmark2"); // the earlier viewers' marker as a link
    ASSERT_EQ(::symlink((outside / "keep.txt").c_str(),
                        (base / std::string("vellumark-lmark2/") + EarlierFolderInUseMarker).c_str()),
              0);
    // A folder of an earlier viewer, marked under the earlier name, goes like any other.
    MakeFolder(base / "vellumark-old001");
    WriteFile(base / std::string("vellumark-old001/") + EarlierFolderInUseMarker, "");
    if (::geteuid() == 0) {
        // Another user's folder, and a folder of ours with another user's marker.
        const std::string foreign = ViewerFolder("vellumark-other1", false);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        const std::string planted = ViewerFolder("vellumark-other2", false);
        ASSERT_EQ(::lchown((planted + "/" + FolderInUseMarker).c_str(), 65534, 65534), 0);
    }

    // Links are checked on their own below.
    const auto filesAndFolders = [](const std::string& folder) {
        Strings lines = ListTree(folder);
        std::erase_if(lines, [](const std::string& line) { return line.find("->") != std::string::npos; });
        return lines;
    };
    Strings before = filesAndFolders(base.Path());
    const Strings outsideBefore = filesAndFolders(outside.Path());
    Strings removed = RemoveStaleViewerFolders(base.Path());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Strings{"vellumark-dead01", "vellumark-old001"}));
    std::erase_if(before, [](const std::string& line) {
        return line.starts_with("vellumark-dead01/") || line.starts_with("vellumark-old001/");
    });
    EXPECT_EQ(filesAndFolders(base.Path()), before);
    EXPECT_EQ(filesAndFolders(outside.Path()), outsideBefore);
    EXPECT_EQ(testing::ReadFile(outside / "keep.txt"), "keep");
    struct stat link {};
    EXPECT_EQ(::lstat((base / "vellumark-link01").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(::lstat((base / std::string("vellumark-lmark1/") + FolderInUseMarker).c_str(), &link), 0);
    EXPECT_TRUE(RemoveStaleViewerFolders(base.Path()).empty()) << "nothing more to remove";
}

TEST_F(StaleFolders, TheKernelDropsTheMarkWhenTheViewerIsKilled) {
    const std::string folder = base / "vellumark-killed";
    MakeFolder(folder);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const UniqueFd lock = MarkFolderInUse(folder);
        const char marked = lock.Valid() ? '1' : '0';
        [[maybe_unused]] const auto written = ::write(ready[1], &marked, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char marked = 0;
    ASSERT_EQ(::read(ready[0], &marked, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(marked, '1');

    EXPECT_TRUE(RemoveStaleViewerFolders(base.Path()).empty()) << "its viewer still runs";
    EXPECT_TRUE(testing::IsDirectory(folder));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(RemoveStaleViewerFolders(base.Path()), Strings{"vellumark-killed"});
    EXPECT_FALSE(testing::Exists(folder));
}

// A dead viewer's folder of many files, its removal stopped (the viewer ending) at every point that
// matters: the folder keeps its marker, so the next viewer still takes it for a dead viewer's and
// finishes it; the marker goes last, the moment before the folder itself.
TEST(StaleFolderRemoval, AStoppedRemovalLeavesTheFolderMarkedForTheNextViewer) {
    const auto deadFolder = [](const testing::TempDir& base) {
        std::string folder = base / "vellumark-dead01";
        MakeFolder(folder);
        MakeFolder(folder + "/docs");
        for (int i = 0; i < 100; ++i) {
            WriteFile(folder + "/docs/p" + std::to_string(i) + ".htm", "page");
            WriteFile(folder + "/f" + std::to_string(i), "file");
        }
        MarkFolderInUse(folder + "/"); // the lock goes with the result: its viewer is gone
        return folder;
    };
    std::size_t asks = 0;
    {
        testing::TempDir base;
        deadFolder(base);
        EXPECT_EQ(RemoveStaleViewerFolders(base.Path(), [&] { return ++asks, false; }),
                  Strings{"vellumark-dead01"});
    }
    ASSERT_GE(asks, 202u) << "asked before each file";
    for (const std::size_t stopAt : {std::size_t{1}, std::size_t{50}, asks / 2, asks - 1, asks}) {
        SCOPED_TRACE(stopAt);
        testing::TempDir base;
        const std::string folder = deadFolder(base);
        std::size_t asked = 0;
        EXPECT_TRUE(RemoveStaleViewerFolders(base.Path(), [&] { return ++asked >= stopAt; }).empty());
        EXPECT_EQ(asked, stopAt) << "not asked again once it said stop";
        EXPECT_TRUE(testing::Exists(folder + "/" + FolderInUseMarker));
        EXPECT_EQ(RemoveStaleViewerFolders(base.Path()), Strings{"vellumark-dead01"}) << "the next viewer";
        EXPECT_FALSE(testing::Exists(folder));
    }
}

// The viewer's own folder at shutdown goes whole, its marker after everything else in it.
TEST(StaleFolderRemoval, ThePrivateFolderGoesWhole) {
    testing::TempDir base;
    const std::string folder = base / "vellumark-own001/";
    MakeFolder(folder);
    const UniqueFd lock = MarkFolderInUse(folder);
    WriteFile(folder + "a.htm", "a");
    WriteFile(folder + EarlierFolderInUseMarker, "a book's file of that name");
    MakeFolder(folder + "z");
    WriteFile(folder + "z/z.htm", "z");
    EXPECT_TRUE(RemovePrivateFolder(folder));
    EXPECT_FALSE(testing::Exists(folder));
}

TEST_F(StaleFolders, TmpdirMayBeALink) {
    ViewerFolder("vellumark-dead01", false);
    ASSERT_EQ(::symlink(base.Path().c_str(), (outside / "tmp").c_str()), 0);
    EXPECT_EQ(RemoveStaleViewerFolders(outside / "tmp"), Strings{"vellumark-dead01"});
}

TEST_F(StaleFolders, AMissingBaseRemovesNothing) {
    EXPECT_TRUE(RemoveStaleViewerFolders(base / "missing").empty());
}

} // namespace
} // namespace vellumark::support
