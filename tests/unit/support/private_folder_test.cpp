#include "support/private_folder.h"

#include "test_support/temp_dir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace vellumark::support {
namespace {

// Sets TMPDIR for one test and puts the old value back.
class Tmpdir {
public:
    explicit Tmpdir(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~Tmpdir() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    Tmpdir(const Tmpdir&) = delete;
    Tmpdir& operator=(const Tmpdir&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(PrivateFolder, IsMadeUnderTmpdirForThisUserOnly) {
    testing::TempDir base;
    const Tmpdir tmpdir(base.Path() + "/");
    const std::string folder = MakePrivateTempFolder();
    EXPECT_EQ(folder.rfind(base.Path() + "/" + PrivateFolderPrefix, 0), 0u) << folder;
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(PrivateFolderParent(folder), base.Path());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(RemovePrivateFolder(folder));
}

// A TMPDIR that names no folder (a typing error, a folder since removed) once ended the viewer
// before it had a window.
TEST(PrivateFolder, AnUnusableTmpdirFallsBackToTheSystemsFolder) {
    testing::TempDir base;
    for (const std::string& unusable : {base.Path() + "/missing", base.Path() + "/file"}) {
        SCOPED_TRACE(unusable);
        testing::WriteFile(base.Path() + "/file", "not a folder");
        const Tmpdir tmpdir(unusable);
        const std::string folder = MakePrivateTempFolder();
        EXPECT_EQ(folder.rfind(std::string(SystemTempFolder) + "/" + PrivateFolderPrefix, 0), 0u) << folder;
        EXPECT_EQ(PrivateFolderParent(folder), SystemTempFolder);
        EXPECT_TRUE(RemovePrivateFolder(folder));
    }
}

TEST(PrivateFolder, ParentOfAFolder) {
    EXPECT_EQ(PrivateFolderParent("/tmp/vellumark-abc123/"), "/tmp");
    EXPECT_EQ(PrivateFolderParent("/vellumark-abc123/"), "/");
    EXPECT_EQ(PrivateFolderParent("/a/b/vellumark-abc123"), "/a/b");
}

} // namespace
} // namespace vellumark::support
