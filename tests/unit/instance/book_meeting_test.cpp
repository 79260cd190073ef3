/*
 * Tests how each book gets its own lock and socket in the runtime folder, and that only later
 * starts of the same book reach a running viewer. A start with a file hands the name over, and a
 * start without one brings the viewer forward. A start of another book becomes a first viewer of
 * its own. It also covers refused identities, cleanup when viewers end, and a round with real
 * forked processes. RunningViewer and StartSecond come from hand_over_fixture.h.
 */
#include "instance/meeting_place.h"
#include "instance/viewer_instance.h"

#include "instance/hand_over_fixture.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vellumark::instance {
namespace {

using namespace std::chrono_literals;

// Two 16-digit lower-case hex identities, one for each book.
const std::string kBookA = "0123456789abcdef";
const std::string kBookB = "fedcba9876543210";

// The wait is passed as `handOverWait` and defaults to 3 s.
InstanceOptions Options(const std::string& folder, const std::string& book,
                        std::chrono::milliseconds wait = 3s) {
    return {.runtimeFolder = folder, .handOverWait = wait, .book = book};
}

// An empty identity gives the plain lock and socket names. Any other identity is appended after a
// "-" to both names, inside the given folder.
TEST(BookMeetingPlace, EachBookHasItsOwnLockAndSocket) {
    struct Case {
        std::string identity;
        const char* lock;
        const char* socket;
    } cases[] = {
        {"", "/run/v/lock", "/run/v/socket"}, // a viewer that cannot tell its book
        {kBookA, "/run/v/lock-0123456789abcdef", "/run/v/socket-0123456789abcdef"},
        {kBookB, "/run/v/lock-fedcba9876543210", "/run/v/socket-fedcba9876543210"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        const MeetingPlace place = BookMeetingPlace("/run/v", c.identity);
        EXPECT_EQ(place.lock, c.lock);
        EXPECT_EQ(place.socket, c.socket);
    }
}

TEST(BookMeetingPlace, AnIdentityThatCouldLeaveTheFolderOrCollideIsRefused) {
    // Refused: path characters, upper-case hex, letters that are not hex, a space, 65 characters
    // and an embedded zero byte. The last string is built with an explicit length so that its zero
    // byte is kept.
    for (const std::string& identity :
         {std::string("../lock"), std::string("a/b"), std::string("ABCDEF"), std::string("lock"),
          std::string("0123 4567"), std::string(65, 'a'), std::string("ab\0cd", 5)}) {
        SCOPED_TRACE(identity);
        EXPECT_THROW(BookMeetingPlace("/run/v", identity), std::invalid_argument);
    }
    // 64 characters pass while 65 are refused, so 64 is the longest identity accepted.
    EXPECT_NO_THROW(BookMeetingPlace("/run/v", std::string(64, 'a')));
}

// A refused identity does not stop the start. The viewer runs as a first instance with no
// listening socket (fd -1), and Problem() names the identity.
TEST(BookMeetingPlace, ABadIdentityLetsTheViewerRunAloneAndSaysWhy) {
    testing::TempDir runtime;
    auto instance = ViewerInstance::Start({"a.htm"}, Options(runtime.Path(), "../x", 300ms));
    EXPECT_FALSE(instance->IsSecondInstance());
    EXPECT_NE(instance->Problem().find("../x"), std::string::npos);
    EXPECT_EQ(instance->ListeningFd(), -1);
}

TEST(OneViewerPerBook, ADifferentBookBecomesAFirstViewerOfItsOwn) {
    testing::TempDir runtime;
    RunningViewer a(runtime.Path(), kBookA);
    ASSERT_FALSE(a.instance->IsSecondInstance());

    // Tried both with no file and with a file. Neither may reach viewer A, because each is a
    // different book.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"b.htm"}}) {
        SCOPED_TRACE(args.size());
        auto b = ViewerInstance::Start(args, Options(runtime.Path(), kBookB, 1s));
        EXPECT_FALSE(b->IsSecondInstance());
        EXPECT_TRUE(b->Problem().empty());
        EXPECT_GE(b->ListeningFd(), 0);
    }
    // Gives A a chance to handle any message sent to it, so the checks below show that none
    // arrived.
    a.PollFor(50ms);
    EXPECT_TRUE(a.handedOver.empty()); // the running book was told nothing
    EXPECT_EQ(a.broughtForward, 0);
}

TEST(OneViewerPerBook, EachBooksLaterStartsReachItsOwnViewer) {
    testing::TempDir runtime;
    RunningViewer a(runtime.Path(), kBookA);
    RunningViewer b(runtime.Path(), kBookB);
    ASSERT_FALSE(b.instance->IsSecondInstance());

    // The third start carries no file, so it counts as bringing B forward rather than as a
    // hand-over.
    EXPECT_EQ(StartSecond(a, runtime.Path(), {"to-a.htm"}, kBookA)->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(StartSecond(b, runtime.Path(), {"to-b.htm"}, kBookB)->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(StartSecond(b, runtime.Path(), {}, kBookB)->HandOverOutcome(), SendOutcome::Answered);
    a.PollFor(20ms);
    EXPECT_EQ(a.handedOver, std::vector<std::string>{"to-a.htm"});
    EXPECT_EQ(b.handedOver, std::vector<std::string>{"to-b.htm"});
    EXPECT_EQ(a.broughtForward, 0);
    EXPECT_EQ(b.broughtForward, 1);
}

TEST(OneViewerPerBook, BooksThatEndedLeaveNothingInTheRuntimeFolder) {
    testing::TempDir runtime;
    {
        RunningViewer a(runtime.Path(), kBookA);
        RunningViewer b(runtime.Path(), kBookB);
        StartSecond(a, runtime.Path(), {}, kBookA);
        EXPECT_TRUE(std::filesystem::exists(runtime / ("lock-" + kBookA)));
        EXPECT_TRUE(std::filesystem::exists(runtime / ("socket-" + kBookB)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
    // And the book opens again as a first viewer.
    RunningViewer again(runtime.Path(), kBookA);
    EXPECT_FALSE(again.instance->IsSecondInstance());
    EXPECT_GE(again.instance->ListeningFd(), 0);
}

TEST(OneViewerPerBook, AStartWithoutAFileBringsTheRunningViewerForward) {
    testing::TempDir runtime;
    RunningViewer a(runtime.Path(), kBookA);
    auto second = StartSecond(a, runtime.Path(), {}, kBookA);
    EXPECT_TRUE(second->IsSecondInstance());
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_TRUE(second->HandOverProblem().empty()); // nothing for the reader to be told
    EXPECT_EQ(a.broughtForward, 1);
    EXPECT_TRUE(a.handedOver.empty());
}

TEST(OneViewerPerBook, ARequestToComeForwardIsNotHeldBehindADialog) {
    testing::TempDir runtime;
    RunningViewer a(runtime.Path(), kBookA);
    // With `deliver` false, handed-over messages are held back. The come-forward request must
    // still be answered well within the 2 s bound.
    a.deliver = false; // a dialog of the running viewer is open
    const auto began = std::chrono::steady_clock::now();
    auto second = StartSecond(a, runtime.Path(), {}, kBookA);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(a.broughtForward, 1);
}

// Two real processes: a forked child plays the later start of a book and says, in its exit status,
// whether it ended as a second instance whose message was answered (0), as a first viewer of its
// own (2) or otherwise (1).
pid_t StartProcess(const std::string& folder, const std::string& book, const std::vector<std::string>& args) {
    // The child uses _exit, which skips static destructors and exit handlers, so none of the
    // parent's state or test teardown runs inside it.
    const pid_t child = fork();
    if (child == 0) {
        auto instance = ViewerInstance::Start(args, Options(folder, book));
        if (!instance->IsSecondInstance()) {
            _exit(instance->ListeningFd() >= 0 ? 2 : 1);
        }
        _exit(instance->HandOverOutcome() == SendOutcome::Answered ? 0 : 1);
    }
    return child;
}

int ExitStatusWhilePolling(RunningViewer& running, pid_t child) {
    int status = -1;
    // WNOHANG keeps waitpid from blocking, so the running viewer keeps polling and can answer the
    // child while the child waits for its reply.
    running.PollUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    // Returns -1 when the child did not exit normally, for example when a signal ended it, and
    // that never equals the statuses being checked.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Three children in turn: a file for book A must be answered (0) and handed over, a start of A
// without a file must be answered (0) and bring A forward, and a file for book B must become its
// own first viewer (2).
TEST(OneViewerPerBookProcesses, SameBookHandsOverOrComesForwardAnotherBookRunsAlone) {
    testing::TempDir runtime;
    RunningViewer a(runtime.Path(), kBookA);
    EXPECT_EQ(ExitStatusWhilePolling(a, StartProcess(runtime.Path(), kBookA, {"/books/a/2.htm"})), 0);
    EXPECT_EQ(ExitStatusWhilePolling(a, StartProcess(runtime.Path(), kBookA, {})), 0);
    EXPECT_EQ(ExitStatusWhilePolling(a, StartProcess(runtime.Path(), kBookB, {"/books/b/1.htm"})), 2);
    EXPECT_EQ(a.handedOver, std::vector<std::string>{"/books/a/2.htm"});
    EXPECT_EQ(a.broughtForward, 1);
}

} // namespace
} // namespace vellumark::instance
