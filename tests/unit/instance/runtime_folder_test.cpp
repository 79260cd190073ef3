/*
 * Checks how the runtime folder's path is picked from XDG_RUNTIME_DIR and the user id, and how
 * PrepareRuntimeFolder treats what stands at that path. A missing folder is made with mode 0700
 * and accepted again on a second call. Folders others can reach, plain files, symlinks and another
 * user's folder are refused with a std::runtime_error that names both the folder and the reason.
 */
#include "instance/runtime_folder.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::instance {
namespace {

// Only an absolute XDG_RUNTIME_DIR is used, and any trailing slash is dropped. An unset, empty or
// relative value falls back to /tmp/vellumark- plus the uid, so uid 1000 gives
// /tmp/vellumark-1000. The root "/" gives "/vellumark".
TEST(RuntimeFolder, PathComesFromXdgRuntimeDirElseTmpWithUid) {
    struct Case {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000/vellumark"},
        {"/run/user/1000/", "/run/user/1000/vellumark"},
        {nullptr, "/tmp/vellumark-1000"},
        {"", "/tmp/vellumark-1000"},
        {"relative/dir", "/tmp/vellumark-1000"}, // not trustworthy: depends on where we start
        {"/", "/vellumark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(RuntimeFolderPath(c.xdg, 1000), c.expected);
    }
}

TEST(RuntimeFolder, IsMadePrivateWhenMissing) {
    testing::TempDir scratch;
    const std::string folder = scratch / "vellumark";
    PrepareRuntimeFolder(folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NO_THROW(PrepareRuntimeFolder(folder)); // and is fine the second time
}

// Mode 0770 is set with chmod after mkdir because mkdir's mode is masked by the umask. The link
// points at a private folder that would pass, so refusing it shows the link is judged by itself
// and not by its target.
TEST(RuntimeFolder, RefusesFoldersOthersCouldTamperWith) {
    testing::TempDir scratch;
    const std::string open = scratch / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0770), 0);
    const std::string file = scratch.Write("file", "x");
    const std::string target = scratch / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const std::string link = scratch / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    struct Case {
        std::string folder;
        const char* reason;
    } cases[] = {
        {open, "other users have access"},
        {file, "not a folder"},
        {link, "not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        try {
            PrepareRuntimeFolder(c.folder);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // Both the path and the reason must appear in the message, so the reader can tell
            // which folder failed and why.
            EXPECT_NE(std::string(error.what()).find(c.folder), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(RuntimeFolder, RefusesAFolderOfAnotherUser) {
    testing::TempDir scratch;
    const std::string folder = scratch / "theirs";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Only root can give a folder to another uid, so elsewhere the test is skipped rather than
    // failed. A gid of -1 leaves the group unchanged.
    if (chown(folder.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "giving a folder away needs root";
    }
    EXPECT_THROW(PrepareRuntimeFolder(folder), std::runtime_error);
}

} // namespace
} // namespace vellumark::instance
