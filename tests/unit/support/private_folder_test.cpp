#include "support/private_folder.h"

#include "support/stale_folders.h"

#include "test_support/planted.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vellumark::support {
namespace {

using testing::MakeFolder;

// Sets TMPDIR for one test and gives the old value back.
class TmpdirGuard {
public:
    explicit TmpdirGuard(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR")) {
            saved_ = old;
        }
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirGuard() { saved_ ? ::setenv("TMPDIR", saved_->c_str(), 1) : ::unsetenv("TMPDIR"); }
    TmpdirGuard(const TmpdirGuard&) = delete;
    TmpdirGuard& operator=(const TmpdirGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

// Whoever can rename what lies in the folder above a private folder can swap the private folder
// for one of their own, with the page backup's name a link to a file of the reader's: such a
// TMPDIR is passed over for the system's temporary folder. Only the reader's own folders and
// root's (sticky when open to all) are used.
TEST(PrivateFolderPlace, MadeOnlyWhereNoOtherUserControlsTheFolderAbove) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user takes root";
    }
    const testing::TempDir scene;
    struct Case {
        const char* name;
        bool used;
        void (*make)(const std::string& path);
    } cases[] = {
        {"own-private", true, [](const std::string& p) { MakeFolder(p); }},
        {"own-sticky-open", true,
         [](const std::string& p) {
             MakeFolder(p);
             ::chmod(p.c_str(), 01777);
         }},
        {"other-owner", false,
         [](const std::string& p) {
             MakeFolder(p);
             ::chmod(p.c_str(), 0755);
             ::chown(p.c_str(), testing::OtherUser, testing::OtherUser);
         }},
        {"other-owner-sticky", false,
         [](const std::string& p) {
             MakeFolder(p);
             ::chmod(p.c_str(), 01777);
             ::chown(p.c_str(), testing::OtherUser, testing::OtherUser);
         }},
        {"own-open-not-sticky", false,
         [](const std::string& p) {
             MakeFolder(p);
             ::chmod(p.c_str(), 0777);
         }},
        {"link-to-other-owner", false,
         [](const std::string& p) {
             MakeFolder(p + "-target");
             ::chown((p + "-target").c_str(), testing::OtherUser, testing::OtherUser);
             ::symlink((p + "-target").c_str(), p.c_str());
         }},
        {"inside-other-owner", false,
         [](const std::string& p) {
             MakeFolder(p);
             ::chown(p.c_str(), testing::OtherUser, testing::OtherUser);
             MakeFolder(p + "/mine");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = scene / c.name;
        c.make(base);
        const std::string tmpdir = std::string(c.name) == "inside-other-owner" ? base + "/mine" : base;
        const TmpdirGuard guard(tmpdir);
        EXPECT_EQ(WhyOthersControl(tmpdir).empty(), c.used) << WhyOthersControl(tmpdir);
        const std::string folder = MakePrivateTempFolder();
        const std::string expectedParent = c.used ? tmpdir : std::string(SystemTempFolder);
        EXPECT_EQ(PrivateFolderParent(folder), expectedParent) << folder;
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(RemovePrivateFolder(folder));
    }
}

// A closing viewer removes its folder through the descriptor it has held since the folder was
// made: one walk, each folder opened once from its parent, however deep the book's names go; links
// inside are removed, never followed; a stopped removal leaves the rest marked as a viewer's.
TEST(PrivateFolderPlace, RemovedThroughItsHeldDescriptorInOneWalk) {
    const testing::TempDir scene;
    const std::string outside = scene.Write("outside.txt", "keep");
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "whole");
        const TmpdirGuard guard(scene.Path());
        const std::string folder = MakePrivateTempFolder();
        UniqueFd held = MarkFolderInUse(folder);
        ASSERT_TRUE(held.Valid());
        std::string deep = folder;
        for (int depth = 0; depth < 125; ++depth) {
            deep += "d/";
            ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
        }
        for (int file = 0; file < 200; ++file) {
            testing::WriteFile(deep + "f" + std::to_string(file), "x");
        }
        ASSERT_EQ(::symlink(outside.c_str(), (deep + "link").c_str()), 0);
        int removals = 0;
        const bool gone =
            RemoveHeldPrivateFolder(folder, held.Get(), [&] { return stopped && ++removals > 50; });
        EXPECT_EQ(gone, !stopped);
        EXPECT_EQ(testing::Exists(folder), stopped);
        if (stopped) {
            struct stat marker {};
            EXPECT_EQ(::lstat((folder + FolderInUseMarker).c_str(), &marker), 0) << "the mark stays";
            EXPECT_TRUE(RemovePrivateFolder(folder));
        }
        EXPECT_EQ(testing::ReadFile(outside), "keep");
    }
}

// Descriptors open in this process now.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The removal's walk goes by descriptors, each folder entered from its parent's with O_NOFOLLOW and
// taken as it is found at that moment: a link inside (planted, or put in a folder's place while
// the walk runs) is removed and never followed, so what it leads to outside survives whole, and the
// private folder still goes. A deep tree is walked holding one descriptor per level.
TEST(PrivateFolderPlace, RemovalWalkNeverFollowsALink) {
    const testing::TempDir scene;
    const std::string outside = scene / "outside";
    testing::WriteFileAndFolders(outside + "/keep.txt", "keep");
    testing::WriteFileAndFolders(outside + "/inner/deeper.txt", "deeper");
    const auto outsideTree = testing::ListTree(outside);
    constexpr int kDepth = 125;
    struct Case {
        const char* name;
        // Made in the private folder (ending with '/') before the removal.
        void (*plant)(const std::string& folder, const std::string& outside);
        // Done at the walk's first removal, once the private folder's listing is read.
        void (*swap)(const std::string& folder, const std::string& outside);
    } cases[] = {
        {"deep tree",
         [](const std::string& folder, const std::string&) {
             std::string deep = folder;
             for (int depth = 0; depth < kDepth; ++depth) {
                 deep += "d/";
                 MakeFolder(deep);
                 testing::WriteFile(deep + "f", "x");
             }
         },
         nullptr},
        {"link to a file outside",
         [](const std::string& folder, const std::string& out) {
             ASSERT_EQ(::symlink((out + "/keep.txt").c_str(), (folder + "link").c_str()), 0);
         },
         nullptr},
        {"link to a folder outside",
         [](const std::string& folder, const std::string& out) {
             ASSERT_EQ(::symlink(out.c_str(), (folder + "link").c_str()), 0);
         },
         nullptr},
        {"link to a folder outside, deep inside",
         [](const std::string& folder, const std::string& out) {
             std::string deep = folder;
             for (int depth = 0; depth < kDepth; ++depth) {
                 deep += "d/";
                 MakeFolder(deep);
             }
             ASSERT_EQ(::symlink(out.c_str(), (deep + "link").c_str()), 0);
         },
         nullptr},
        {"folder swapped for a link to a folder outside",
         [](const std::string& folder, const std::string&) {
             testing::WriteFileAndFolders(folder + "sub/f", "x");
         },
         [](const std::string& folder, const std::string& out) {
             ASSERT_EQ(::rename((folder + "sub").c_str(), (out + "-sub-away").c_str()), 0);
             ASSERT_EQ(::symlink(out.c_str(), (folder + "sub").c_str()), 0);
         }},
        {"folder swapped for a file",
         [](const std::string& folder, const std::string&) {
             testing::WriteFileAndFolders(folder + "sub/f", "x");
         },
         [](const std::string& folder, const std::string& out) {
             ASSERT_EQ(::rename((folder + "sub").c_str(), (out + "-file-away").c_str()), 0);
             testing::WriteFile(folder + "sub", "x");
         }},
        {"file swapped for a folder",
         [](const std::string& folder, const std::string&) { testing::WriteFile(folder + "sub", "x"); },
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::unlink((folder + "sub").c_str()), 0);
             testing::WriteFileAndFolders(folder + "sub/f", "x");
         }},
    };
    for (const auto& c : cases) {
        // RemovePrivateFolder asks no stop, so nothing is swapped during its walk.
        for (const bool held : {true, false}) {
            if (!held && c.swap != nullptr) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (held ? ", through its held descriptor" : ", by its path"));
            const TmpdirGuard guard(scene.Path());
            const std::string folder = MakePrivateTempFolder();
            UniqueFd marker = MarkFolderInUse(folder);
            ASSERT_TRUE(marker.Valid());
            c.plant(folder, outside);
            bool swapped = false;
            const std::size_t before = OpenDescriptors();
            std::size_t most = before;
            const auto stop = [&] {
                if (!swapped && c.swap != nullptr) {
                    c.swap(folder, outside);
                }
                swapped = true;
                most = std::max(most, OpenDescriptors());
                return false;
            };
            if (held) {
                EXPECT_TRUE(RemoveHeldPrivateFolder(folder, marker.Get(), stop));
            } else {
                marker.Reset();
                EXPECT_TRUE(RemovePrivateFolder(folder));
            }
            EXPECT_FALSE(testing::Exists(folder));
            EXPECT_EQ(testing::ListTree(outside), outsideTree);
            EXPECT_EQ(testing::ReadFile(outside + "/keep.txt"), "keep");
            if (held) {
                // The walk's own copy of the held descriptor, one per level below it, and the one
                // that counts them.
                EXPECT_LE(most, before + kDepth + 2);
            }
        }
    }
}

TEST(PrivateFolderPlace, TheSystemFoldersAreNobodyElsesToControl) {
    EXPECT_EQ(WhyOthersControl("/"), "");
    EXPECT_EQ(WhyOthersControl("/tmp"), "");
    const testing::TempDir own;
    EXPECT_EQ(WhyOthersControl(own.Path()), "");
    EXPECT_NE(WhyOthersControl(own / "missing"), "");
}

} // namespace
} // namespace vellumark::support
