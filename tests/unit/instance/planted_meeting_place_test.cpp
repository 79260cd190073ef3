#include "instance/meeting_place.h"
#include "instance/runtime_folder.h"
#include "instance/unix_socket.h"
#include "instance/viewer_instance.h"

#include "test_support/planted.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace vellumark::instance {
namespace {

using namespace std::chrono_literals;

const std::string kBook = "0123456789abcdef";

bool IsOwn(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind && info.st_uid == ::geteuid();
}

// Whatever stands at the book's lock and socket names in the runtime folder, the first viewer of
// the book starts at once as the book's viewer, on a lock and a socket of its own: a FIFO never
// keeps the lock's open waiting, a link is never followed, a folder or another user's file is
// cleared away rather than ending in an error box at every start.
TEST(PlantedMeetingPlace, TheFirstViewerTakesItsPlaceWhateverStoodThere) {
    for (const auto kind : testing::EveryPlantedKind()) {
        SCOPED_TRACE(testing::PlantedName(kind));
        const testing::TempDir scene;
        const std::string folder = scene / "run";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string victim = scene.Write("reader-file", "keep\n");
        const MeetingPlace place = BookMeetingPlace(folder, kBook);
        if (!testing::Plant(place.lock, kind, victim) || !testing::Plant(place.socket, kind, victim)) {
            GTEST_SKIP() << "giving a file to another user takes root";
        }
        const testing::HangGuard guard;
        const auto viewer =
            ViewerInstance::Start({}, {.runtimeFolder = folder, .handOverWait = 1s, .book = kBook});
        EXPECT_EQ(viewer->Problem(), "");
        EXPECT_FALSE(viewer->IsSecondInstance());
        EXPECT_GE(viewer->ListeningFd(), 0);
        EXPECT_TRUE(IsOwn(place.lock, S_IFREG));
        EXPECT_TRUE(IsOwn(place.socket, S_IFSOCK));
        EXPECT_EQ(testing::ReadFile(victim), "keep\n");
    }
}

// A second start hands its file only to a socket of the user's own at the book's name: never
// through a link to somebody's listening socket, nor to one another user made there.
TEST(PlantedMeetingPlace, AFileIsHandedOnlyToASocketOfTheUsersOwn) {
    for (const bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "link" : "other owner");
        const testing::TempDir scene;
        const std::string folder = scene / "run";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const MeetingPlace place = BookMeetingPlace(folder, kBook);
        // The book's viewer seems to run: its lock is held.
        const int lock = ::open(place.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        // Somebody else's listening socket, reached through the book's socket name.
        const std::string listening = asLink ? scene / "elsewhere" : place.socket;
        const support::UniqueFd listener = ListenOnUnixSocket(listening);
        if (asLink) {
            ASSERT_EQ(::symlink(listening.c_str(), place.socket.c_str()), 0);
        } else if (::chown(listening.c_str(), testing::OtherUser, testing::OtherUser) != 0) {
            ::close(lock);
            GTEST_SKIP() << "giving a file to another user takes root";
        }
        const auto second = ViewerInstance::Start(
            {"/home/reader/secret.htm"}, {.runtimeFolder = folder, .handOverWait = 300ms, .book = kBook});
        EXPECT_TRUE(second->IsSecondInstance());
        EXPECT_EQ(second->HandOverOutcome(), SendOutcome::NoListener);
        // Nothing ever connected to it.
        const int taken = ::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        EXPECT_LT(taken, 0);
        if (taken >= 0) {
            ::close(taken);
        }
        ::close(lock);
    }
}

// Without XDG_RUNTIME_DIR the meeting folder lies in the shared /tmp, where another user can take
// its name first: the viewer then meets others of its user in a folder of the home instead of
// showing an error box at every start, and two starts still find each other there.
TEST(PlantedMeetingPlace, ASquattedRuntimeFolderGivesWayToOneInTheHome) {
    const testing::TempDir scene;
    const std::string squatted = scene / "vellumark-1000";
    ASSERT_EQ(::mkdir(squatted.c_str(), 0700), 0);
    if (::chown(squatted.c_str(), testing::OtherUser, testing::OtherUser) != 0) {
        GTEST_SKIP() << "giving a folder to another user takes root";
    }
    const std::string fallback = scene / "home/.cache/vellumark/run";
    EXPECT_EQ(FallbackRuntimeFolderPath(nullptr, scene / "home"), fallback);
    EXPECT_EQ(FallbackRuntimeFolderPath("/run/user/1000", scene / "home"), "");
    const InstanceOptions options{
        .runtimeFolder = squatted, .handOverWait = 1s, .book = kBook, .fallbackRuntimeFolder = fallback};
    const auto first = ViewerInstance::Start({}, options);
    EXPECT_EQ(first->Problem(), "");
    EXPECT_FALSE(first->IsSecondInstance());
    EXPECT_TRUE(IsOwn(BookMeetingPlace(fallback, kBook).lock, S_IFREG));
    struct stat info {};
    ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Without a fallback, the reader is told.
    const auto alone =
        ViewerInstance::Start({}, {.runtimeFolder = squatted, .handOverWait = 1s, .book = kBook});
    EXPECT_NE(alone->Problem(), "");
}

} // namespace
} // namespace vellumark::instance
