/*
 * Covers the per-book zoom kept between runs. LoadBookZoom and SaveBookZoom read and write one
 * small file per book identity, named zoom- plus the identity, inside a state folder. BookIdentity
 * names a book file, and StateFolder chooses the folder from the environment. The store must keep
 * private modes, refuse damaged values and anything at the zoom name that is not a plain file, and
 * never write through links. KeptZoomTest runs the viewer twice over one state folder, so a zoom
 * chosen in one run is where the same book's next run starts.
 */
#include "app/book_zoom.h"

#include "app/viewer_fixture.h"
#include "support/files.h"
#include "support/io_error.h"
#include "support/state_folder.h"
#include "test_support/planted.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace vellumark::app {
namespace {

using testing::TempFolder;

// lstat reports a link's own mode; only the permission and set-id bits are kept for comparison.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets access and modification times to whole seconds, so two files can share an exact time.
void SetModified(const std::string& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(BookZoom, KeptPerBookInAFolderOfTheReadersOwn) {
    const TempFolder root;
    const std::string folder = root / "state/deeper/vellumark";
    EXPECT_EQ(LoadBookZoom(folder, "aaaa"), std::nullopt); // never seen, no folder yet
    // Saving makes every missing folder on the way, state and deeper included; each save replaces
    // that book's value, as 100 later replaces 125.
    SaveBookZoom(folder, "aaaa", 125);
    SaveBookZoom(folder, "bbbb", 80);
    EXPECT_EQ(LoadBookZoom(folder, "aaaa"), 125);
    EXPECT_EQ(LoadBookZoom(folder, "bbbb"), 80);
    EXPECT_EQ(LoadBookZoom(folder, "cccc"), std::nullopt);
    SaveBookZoom(folder, "aaaa", 100);
    EXPECT_EQ(LoadBookZoom(folder, "aaaa"), 100);

    // Each folder made is 0700 and the file 0600, closed to other users.
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(root / "state"), 0700u);
    EXPECT_EQ(ModeOf(folder + "/zoom-aaaa"), 0600u);
    // Nothing but the kept files: no temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++entries;
    }
    // Two books saved give exactly two files, so a save leaves no temporary file behind.
    EXPECT_EQ(entries, 2);
}

TEST(BookZoom, AFolderOthersCanReadIsClosedToThem) {
    const TempFolder root;
    const std::string folder = root / "vellumark";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // An existing folder open to others is narrowed to 0700 by a save.
    SaveBookZoom(folder, "aaaa", 110);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(BookZoom, ADamagedFileIsIgnored) {
    const TempFolder folder;
    // 111 is refused although 110 and 150 load, so a number in range is not enough. Signs, spaces,
    // trailing text, a second line end and numbers past int are refused too.
    const char* damaged[] = {"",
                             "\n",
                             "abc",
                             "110x",
                             "110\n\n",
                             " 110",
                             "111",
                             "-50",
                             "1000000",
                             "2147483648",
                             "99999999999999999999",
                             "\x01\x02"};
    for (const char* bytes : damaged) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        folder.Write("zoom-aaaa", bytes);
        EXPECT_EQ(LoadBookZoom(folder.path(), "aaaa"), std::nullopt);
    }
    folder.Write("zoom-aaaa", "150"); // without its line end, still whole
    EXPECT_EQ(LoadBookZoom(folder.path(), "aaaa"), 150);
    // A folder in the file's place.
    std::filesystem::remove(folder / "zoom-aaaa");
    // A directory at the file's name reads as no zoom.
    std::filesystem::create_directory(folder / "zoom-aaaa");
    EXPECT_EQ(LoadBookZoom(folder.path(), "aaaa"), std::nullopt);
}

TEST(BookZoom, NeverThroughALink) {
    const TempFolder root;
    const std::string folder = root / "vellumark";
    const std::string elsewhere = root.Write("elsewhere", "200\n");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A link at the zoom name is not followed on load; the save replaces the link itself, so
    // elsewhere keeps 200.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (folder + "/zoom-aaaa").c_str()), 0);
    EXPECT_EQ(LoadBookZoom(folder, "aaaa"), std::nullopt);
    SaveBookZoom(folder, "aaaa", 67);
    EXPECT_EQ(support::ReadFileBytes(elsewhere), "200\n");
    EXPECT_EQ(LoadBookZoom(folder, "aaaa"), 67);

    // The state folder itself a link: nothing is written.
    const std::string linked = root / "linked";
    ASSERT_EQ(::symlink(root.path().c_str(), linked.c_str()), 0);
    // A state folder that is itself a link makes the save throw IoError, and nothing lands in the
    // folder it points to.
    EXPECT_THROW(SaveBookZoom(linked, "aaaa", 110), support::IoError);
    EXPECT_FALSE(support::FileExists(root / "zoom-aaaa"));
}

// Whatever stands at the zoom file's name, start-up goes on at once as if no zoom were kept: a
// FIFO would keep the open waiting for ever, a link or another user's file would give a zoom
// nobody chose. A later save replaces it (a folder stays, and the save says so).
TEST(BookZoom, APlantedFileCountsAsNoneAndIsNeverWrittenThrough) {
    // Each kind gets a fresh folder and a victim file holding 125, and the load runs under
    // HangGuard. GTEST_SKIP ends the whole test, so kinds after one that needs root are not run.
    for (const auto kind : testing::EveryPlantedKind()) {
        SCOPED_TRACE(testing::PlantedName(kind));
        const TempFolder root;
        const std::string folder = root / "vellumark";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string victim = root.Write("reader-file", "125\n");
        const std::string zoom = folder + "/zoom-aaaa";
        if (!testing::Plant(zoom, kind, victim, "125\n")) {
            GTEST_SKIP() << "giving a file to another user takes root";
        }
        {
            const testing::HangGuard guard;
            EXPECT_EQ(LoadBookZoom(folder, "aaaa"), std::nullopt);
        }
        // A planted directory cannot be replaced, so that save throws. Any other kind is replaced
        // by a real file that reads back as 80, while the victim keeps 125.
        if (kind == testing::Planted::Folder) {
            EXPECT_THROW(SaveBookZoom(folder, "aaaa", 80), support::IoError);
            continue;
        }
        SaveBookZoom(folder, "aaaa", 80);
        EXPECT_EQ(LoadBookZoom(folder, "aaaa"), 80);
        EXPECT_EQ(testing::ReadFile(victim), "125\n");
    }
}

TEST(BookZoom, AFolderThatCannotBeMadeIsNamed) {
    const TempFolder root;
    const std::string file = root.Write("plain", "");
    try {
        SaveBookZoom(file + "/vellumark", "aaaa", 110);
        FAIL() << "saved under a file";
    } catch (const support::IoError& error) {
        // The error must name the plain file that blocks making the folder.
        EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
    }
}

TEST(BookIdentity, TheBookFileWhereItIsAsItIs) {
    const TempFolder books;
    const std::string book = books.Write("book", "one");
    const std::string twin = books.Write("twin", "one");
    SetModified(book, 1'700'000'000);
    SetModified(twin, 1'700'000'000);
    const std::string identity = BookIdentity(book);
    // Sixteen characters, the same however the file is named. twin, with the same bytes and time,
    // gets another identity, so contents and time alone do not make it.
    ASSERT_EQ(identity.size(), 16u);
    EXPECT_EQ(BookIdentity(book), identity);
    EXPECT_EQ(BookIdentity(books / "./book"), identity); // one file, however it is named
    EXPECT_NE(BookIdentity(twin), identity);             // another file
    // A one-second change of the modification time gives a new identity, and so does new contents
    // with the time set back.
    SetModified(book, 1'700'000'001);
    EXPECT_NE(BookIdentity(book), identity); // the book was rebuilt
    const std::string touched = BookIdentity(book);
    books.Write("book", "one, longer");
    SetModified(book, 1'700'000'001);
    EXPECT_NE(BookIdentity(book), touched);
    // A missing file has an empty identity.
    EXPECT_EQ(BookIdentity(books / "missing"), "");
}

TEST(StateFolder, FromTheDesktopsVariableOrTheHome) {
    // Both variables are saved and restored after the cases, so later tests see the environment
    // unchanged.
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::optional<std::string> state =
        savedState ? std::optional<std::string>(savedState) : std::nullopt;
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    ::setenv("HOME", "/home/reader", 1);
    // XDG_STATE_HOME counts only when absolute; otherwise HOME/.local/state is used. vellumark is
    // appended once with any trailing slash dropped: /var/state/ gives /var/state/vellumark and /
    // gives /vellumark.
    const struct {
        const char* value; // null: unset
        const char* folder;
    } cases[] = {
        {nullptr, "/home/reader/.local/state/vellumark"},
        {"", "/home/reader/.local/state/vellumark"},
        {"relative/state", "/home/reader/.local/state/vellumark"}, // only an absolute path counts
        {"/var/state", "/var/state/vellumark"},
        {"/var/state/", "/var/state/vellumark"},
        {"/", "/vellumark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value != nullptr) {
            ::setenv("XDG_STATE_HOME", c.value, 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        EXPECT_EQ(support::StateFolder(), c.folder);
    }
    state ? ::setenv("XDG_STATE_HOME", state->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}

// The viewer itself: the zoom chosen in one run is where the book's next run starts.
class KeptZoomTest : public testing::ViewerFixture {
protected:
    // Each run writes the book and points the book state folder into stateRoot, outside the book's
    // private folder.
    KeptZoomTest() {
        WriteBook({{"index.html", "<p>first</p>"}});
        state.BookStateFolder = stateRoot / "vellumark";
    }
    // Ends this run and starts the book again, as a new viewer process would.
    void Restart() {
        StartAnotherViewer();
        // Set again for the new run StartAnotherViewer begins; clearing the browser calls leaves
        // only this run's zoom calls to count.
        state.BookStateFolder = stateRoot / "vellumark";
        browser.calls.clear();
    }
    std::vector<std::string> ZoomCalls() const {
        std::vector<std::string> zooms;
        for (const auto& call : browser.calls) {
            if (call.starts_with("Zoom")) {
                zooms.push_back(call);
            }
        }
        return zooms;
    }
    TempFolder stateRoot;
};

TEST_F(KeptZoomTest, TheBookOpensAtTheZoomLastChosenForIt) {
    Form().FormCreate();
    EXPECT_TRUE(ZoomCalls().empty()); // never seen: 100%, nothing to set
    Form().ZoomIn1Click();
    Form().ZoomIn1Click();
    Form().ZoomOut1Click();

    Restart();
    Form().FormCreate();
    // In, in, out goes 100, 110, 125, 110; the next run sets only the kept 110.
    EXPECT_EQ(ZoomCalls(), std::vector<std::string>{"Zoom 110"});
    Form().ZoomIn1Click(); // the ladder goes on from the kept step
    EXPECT_EQ(ZoomCalls(), (std::vector<std::string>{"Zoom 110", "Zoom 125"}));
    // Back to 100, which the next run shows by making no zoom call at all.
    Form().ActualSize1Click();

    Restart();
    Form().FormCreate();
    EXPECT_TRUE(ZoomCalls().empty()); // back at 100%
    // Nothing of it in the book's private folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state.TempFolder)) {
        // No zoom file may appear anywhere in the book's private folder.
        EXPECT_EQ(entry.path().filename().string().find("zoom"), std::string::npos) << entry.path();
    }
}

TEST_F(KeptZoomTest, AnotherBookOpensAt100) {
    Form().FormCreate();
    Form().ZoomOut1Click();
    Restart();
    // Same bytes but another file, hence another identity, so book.zip's zoomed-out value does not
    // apply.
    books.Write("other.zip", support::ReadFileBytes(books / "book.zip"));
    state.Extraction.SourceExe = books / "other.zip";
    Form().FormCreate();
    EXPECT_TRUE(ZoomCalls().empty());
}

TEST_F(KeptZoomTest, AStateFolderThatCannotBeWrittenIsToldOnceAndTheZoomStillChanges) {
    // A plain file on the folder's path makes the first save throw. The second change does not
    // throw, and both steps still reach the browser as 110 then 125.
    state.BookStateFolder = stateRoot.Write("plain", "") + "/vellumark";
    Form().FormCreate();
    EXPECT_THROW(Form().ZoomIn1Click(), support::IoError);
    EXPECT_NO_THROW(Form().ZoomIn1Click());
    EXPECT_EQ(ZoomCalls(), (std::vector<std::string>{"Zoom 110", "Zoom 125"}));
}

} // namespace
} // namespace vellumark::app
