/*
 * Checks that DeleteExtractedFiles removes what an extraction recorded and the folders left empty
 * by that, while keeping the extraction root, anything it did not write, anything outside the root
 * and whatever a link points to. It also checks the private temporary folder helpers: creation
 * under TMPDIR, fallback when TMPDIR is unusable or relative, parent lookup, and removal that
 * follows no link. Cleanup tests extract a built archive into Root() through ArchiveFixture, which
 * fills the shared `state`, then pass that state to DeleteExtractedFiles and inspect the tree with
 * ListTree, where folders end in '/' and files read as name=size. PrivateFolder tests change
 * TMPDIR only through SetTmpdir, so TearDown can restore it.
 */
#include "archive/extract.h"
#include "support/private_folder.h"
#include "support/stale_folders.h"
#include "test_support/archive_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vellumark::archive {
namespace {

using testing::DeflatedEntry;
using testing::ListTree;
using testing::StoredEntry;

using Strings = std::vector<std::string>;

class Cleanup : public testing::ArchiveFixture {
protected:
    // Every book starts with a deflated index.htm entry ahead of the test's own entries, so the
    // empty trees expected below also need that file removed.
    void ExtractBook(std::vector<testing::ZipEntry> entries) {
        entries.insert(entries.begin(), DeflatedEntry("index.htm", "home home"));
        Extract(WriteBook(testing::BuildZip(entries)));
    }
};

TEST_F(Cleanup, RemovesEveryFileAndTheFoldersMadeForThem) {
    ExtractBook({StoredEntry("book/a.htm", "a"), StoredEntry("book/img/b.gif", "b"),
                 StoredEntry("book/css/c.css", "c"), StoredEntry("Deep/er/still/d.txt", "d"),
                 StoredEntry("KESTRA.CFG", "k")});
    // Without this, an extraction that wrote nothing would let the emptiness check below pass
    // trivially.
    ASSERT_FALSE(ListTree(Root()).empty());
    DeleteExtractedFiles(state);
    EXPECT_TRUE(ListTree(Root()).empty());
    EXPECT_TRUE(testing::IsDirectory(Root())) << "the extraction folder itself stays";
}

TEST_F(Cleanup, OrderOfTheItemsDoesNotMatter) {
    // The parent's item comes first and climbs through folders that still hold subfolders.
    ExtractBook(
        {StoredEntry("p/x.txt", "x"), StoredEntry("p/q/r/y.txt", "y"), StoredEntry("p/q/z.txt", "z")});
    // The test passes only if a folder is removed after everything under it, not in the order the
    // items were listed.
    DeleteExtractedFiles(state);
    EXPECT_TRUE(ListTree(Root()).empty());
}

TEST_F(Cleanup, AFolderHoldingSomethingElseStaysWithTheFoldersAboveIt) {
    ExtractBook({StoredEntry("book/a.htm", "a"), StoredEntry("book/img/b.gif", "b"),
                 StoredEntry("book/css/c.css", "c"), StoredEntry("other/o.txt", "o")});
    // Sixteen bytes the extraction never wrote, inside an extracted folder.
    testing::WriteFile(Root() + "/book/img/mine.txt", "the reader's own");
    DeleteExtractedFiles(state);
    // a.htm, css/ and other/ go; img/ stays for mine.txt, and book/ stays because img/ is still in
    // it.
    EXPECT_EQ(ListTree(Root()), (Strings{"book/", "book/img/", "book/img/mine.txt=16"}));
}

TEST_F(Cleanup, DuplicatesFolderItemsAndAnEmptyList) {
    // d.txt is listed twice, and the folder items images/ and a/b/ sit among the files, so
    // deletion must cope with an item already gone and with items that are folders.
    ExtractBook({StoredEntry("d.txt", "1"), StoredEntry("d.txt", "2"), StoredEntry("images/", ""),
                 StoredEntry("a/b/", ""), StoredEntry("a/b/c.txt", "c")});
    DeleteExtractedFiles(state);
    EXPECT_TRUE(ListTree(Root()).empty());

    // A state with a root but no items must delete nothing, so keep.txt survives.
    ExtractionState empty;
    empty.ExtractRoot = Root() + "/";
    testing::WriteFile(Root() + "/keep.txt", "k");
    DeleteExtractedFiles(empty);
    EXPECT_EQ(ListTree(Root()), (Strings{"keep.txt=1"}));
}

TEST_F(Cleanup, ItemsOutsideTheFolderAreLeftAlone) {
    ExtractBook({StoredEntry("a.txt", "a")});
    testing::MakeFolder(dir / "elsewhere");
    testing::WriteFile(dir / "elsewhere/file.txt", "mine");
    // Three items that lie outside Root(): an absolute path, a path that climbs out with '..', and
    // a sibling whose name only starts with the root's name as a string.
    state.ExtractedFileList.push_back(dir / "elsewhere/file.txt");
    state.ExtractedFileList.push_back(Root() + "/../elsewhere/file.txt");
    state.ExtractedFileList.push_back(Root() + "-sibling/file.txt");
    DeleteExtractedFiles(state);
    EXPECT_EQ(testing::ReadFile(dir / "elsewhere/file.txt"), "mine");
    EXPECT_TRUE(ListTree(Root()).empty());
}

TEST_F(Cleanup, LinksPutInPlaceOfFoldersAreNotFollowed) {
    ExtractBook({StoredEntry("book/a.htm", "a")});
    testing::MakeFolder(dir / "elsewhere/book");
    testing::WriteFile(dir / "elsewhere/book/a.htm", "not the book's");
    // Swap the extracted folder for a link to a folder outside.
    ASSERT_EQ(::unlink((Root() + "/book/a.htm").c_str()), 0);
    ASSERT_EQ(::rmdir((Root() + "/book").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere/book").c_str(), (Root() + "/book").c_str()), 0);
    // The recorded book/a.htm now resolves through the link to the outside file, which must
    // survive.
    DeleteExtractedFiles(state);
    EXPECT_EQ(testing::ReadFile(dir / "elsewhere/book/a.htm"), "not the book's");
}

TEST_F(Cleanup, WhatCannotBeDeletedKeepsItsFolders) {
    // Something that is not a plain file where an extracted file was (here a folder with content,
    // which no unlink removes, whoever runs the test) stays, and so does every folder above it.
    ExtractBook({StoredEntry("locked/in/place.txt", "p"), StoredEntry("free/f.txt", "f")});
    // Turn the extracted file into a non-empty folder of the same name.
    ASSERT_EQ(::unlink((Root() + "/locked/in/place.txt").c_str()), 0);
    testing::MakeFolder(Root() + "/locked/in/place.txt/inner");
    DeleteExtractedFiles(state);
    // free/ is gone entirely, while the whole locked chain remains.
    EXPECT_EQ(ListTree(Root()),
              (Strings{"locked/", "locked/in/", "locked/in/place.txt/", "locked/in/place.txt/inner/"}));
}

class PrivateFolder : public ::testing::Test {
protected:
    // The value before the test's first call comes back at its end.
    void SetTmpdir(const std::string& value) {
        // Only the first call saves, so a test that calls this several times still gets back the
        // value from before it began.
        if (!changed_) {
            const char* old = std::getenv("TMPDIR");
            // nullopt marks an unset variable, which TearDown unsets again rather than setting to
            // an empty string.
            saved_ = old ? std::optional<std::string>(old) : std::nullopt;
            changed_ = true;
        }
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    void TearDown() override {
        if (!changed_) {
            return;
        }
        if (saved_) {
            ::setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    testing::TempDir dir;

private:
    std::optional<std::string> saved_;
    bool changed_ = false;
};

TEST_F(PrivateFolder, IsMadeUnderTmpdirForThisUserOnly) {
    // The trailing slash on TMPDIR must not lead to a doubled slash, as the prefix check shows.
    SetTmpdir(dir.Path() + "/");
    const std::string folder = support::MakePrivateTempFolder();
    ASSERT_TRUE(folder.starts_with(dir.Path() + "/vellumark-")) << folder;
    ASSERT_TRUE(folder.ends_with("/"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner's read, write and search bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(support::MakePrivateTempFolder(), folder) << "each call its own folder";
}

// A TMPDIR that names no folder (a typing error, a folder since removed) once ended the viewer
// before it had a window.
TEST_F(PrivateFolder, AnUnusableTmpdirFallsBackToTheSystemsFolder) {
    testing::WriteFile(dir / "file", "not a folder");
    // First a path that does not exist, then one naming a plain file.
    for (const std::string& unusable : {dir / "missing", dir / "file"}) {
        SCOPED_TRACE(unusable);
        SetTmpdir(unusable);
        const std::string folder = support::MakePrivateTempFolder();
        EXPECT_TRUE(folder.starts_with(std::string(support::SystemTempFolder) + "/vellumark-")) << folder;
        EXPECT_EQ(support::PrivateFolderParent(folder), support::SystemTempFolder);
        // The folder lies in the system folder, outside dir, so each round removes its own.
        EXPECT_TRUE(support::RemovePrivateFolder(folder));
    }
}

// The viewer works inside the book's folder once it has started, and removes the folders of killed
// viewers only then: a relative TMPDIR, taken as it stood, once sent it looking inside its own
// folder, so those folders stayed for ever.
TEST_F(PrivateFolder, ARelativeTmpdirIsResolvedWhereTheViewerStarts) {
    const std::string dead = dir / "rel/vellumark-dead01";
    testing::MakeFolder(dead);
    ASSERT_TRUE(support::MarkFolderInUse(dead + "/").Valid()) << "marked, and unlocked as its viewer died";

    // Restores the working folder when the test ends, including an early return from a failed
    // ASSERT.
    struct WorkingFolder {
        std::filesystem::path saved = std::filesystem::current_path();
        ~WorkingFolder() { std::filesystem::current_path(saved); }
    } const restored;
    std::filesystem::current_path(dir.Path());
    SetTmpdir("./rel/");
    const std::string folder = support::MakePrivateTempFolder();
    const std::string base = support::PrivateFolderParent(folder);
    // Move into the new folder, so a relative base would now point somewhere else.
    std::filesystem::current_path(folder);

    EXPECT_EQ(base, dir / "rel");
    // The dead viewer's folder is found under the resolved base and reported by name.
    EXPECT_EQ(support::RemoveStaleViewerFolders(base), Strings{"vellumark-dead01"});
    EXPECT_FALSE(testing::Exists(dead));
    EXPECT_TRUE(support::RemovePrivateFolder(folder));
}

TEST(PrivateFolderParent, IsTheFolderAPrivateFolderLiesIn) {
    // The last component and its trailing slash are dropped; at the top level the parent is '/'.
    EXPECT_EQ(support::PrivateFolderParent("/tmp/vellumark-abc123/"), "/tmp");
    EXPECT_EQ(support::PrivateFolderParent("/vellumark-abc123/"), "/");
    EXPECT_EQ(support::PrivateFolderParent("/a/b/vellumark-abc123"), "/a/b");
}

TEST_F(PrivateFolder, RemovalTakesEverythingAndFollowsNoLink) {
    SetTmpdir(dir.Path());
    const std::string folder = support::MakePrivateTempFolder();
    testing::MakeFolder(folder + "a/b/c");
    testing::WriteFile(folder + "a/b/c/file.txt", "x");
    testing::WriteFile(folder + "top.txt", "t");
    testing::MakeFolder(dir / "outside/inner");
    testing::WriteFile(dir / "outside/inner/keep.txt", "keep");
    // One link to a folder and one to a file, both pointing outside; removal must delete the
    // links, not their targets.
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (folder + "a/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "outside/inner/keep.txt").c_str(), (folder + "filelink").c_str()), 0);

    EXPECT_TRUE(support::RemovePrivateFolder(folder));
    EXPECT_FALSE(testing::Exists(folder));
    EXPECT_EQ(testing::ReadFile(dir / "outside/inner/keep.txt"), "keep");
    EXPECT_TRUE(support::RemovePrivateFolder(folder)) << "already gone";
}

TEST_F(PrivateFolder, ALinkInPlaceOfTheFolderIsRemovedNotEntered) {
    testing::MakeFolder(dir / "outside");
    testing::WriteFile(dir / "outside/keep.txt", "keep");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
    // A trailing slash on a link's name would normally resolve to the target folder; here the link
    // itself is removed and the target's file kept.
    EXPECT_TRUE(support::RemovePrivateFolder(dir / "link/"));
    EXPECT_FALSE(testing::Exists(dir / "link"));
    EXPECT_EQ(testing::ReadFile(dir / "outside/keep.txt"), "keep");
}

} // namespace
} // namespace vellumark::archive
