// A starting viewer whose running peer is wedged, swamped or busy with a dialog: it never waits
// without end, and its file is either shown or the reader is told it was not.
#include "instance/hand_over_fixture.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace vellumark::instance {
namespace {

using Clock = std::chrono::steady_clock;

// Holds the instance lock of a runtime folder as a running viewer would, without its channel.
support::UniqueFd HoldLock(const std::string& folder) {
    support::UniqueFd fd(open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd.Valid());
    EXPECT_EQ(flock(fd.Get(), LOCK_EX | LOCK_NB), 0);
    return fd;
}

// A listener that never takes a connection, its queue filled up: a viewer hung in the middle of
// something, with every place in its queue taken.
struct SwampedListener {
    explicit SwampedListener(const std::string& path)
        : listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(listen(listener.Get(), 0), 0);
        while (queued.size() < 64) {
            Connection connection = ConnectToUnixSocket(path);
            if (connection.state != ConnectState::Connected) {
                full = connection.state == ConnectState::QueueFull;
                break;
            }
            queued.push_back(std::move(connection.fd));
        }
    }
    support::UniqueFd listener;
    std::vector<support::UniqueFd> queued;
    bool full = false;
};

// Starts a second viewer in a child process, so that a start that blocks cannot take the test
// with it. Returns its outcome, or nullopt when it was still running after `limit`.
struct ChildResult {
    bool second = false;
    SendOutcome outcome = SendOutcome::Answered;
    bool toldTheReader = false;
};

std::optional<ChildResult> StartSecondProcess(const std::string& folder, const std::string& file,
                                              std::chrono::milliseconds wait,
                                              std::chrono::milliseconds limit) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        auto second = ViewerInstance::Start({file}, {folder, wait});
        const std::string problem = second->HandOverProblem();
        const char bytes[3] = {static_cast<char>(second->IsSecondInstance()),
                               static_cast<char>(second->HandOverOutcome()),
                               static_cast<char>(problem.find(file) != std::string::npos)};
        (void)!write(report[1], bytes, sizeof(bytes));
        _exit(0);
    }
    close(report[1]);
    pollfd entry{report[0], POLLIN, 0};
    const bool answered = poll(&entry, 1, static_cast<int>(limit.count())) > 0;
    char bytes[3] = {};
    const bool read3 = answered && read(report[0], bytes, sizeof(bytes)) == 3;
    close(report[0]);
    if (!read3) {
        kill(child, SIGKILL);
    }
    waitpid(child, nullptr, 0);
    if (!read3) {
        return std::nullopt;
    }
    return ChildResult{bytes[0] != 0, static_cast<SendOutcome>(bytes[1]), bytes[2] != 0};
}

TEST(HandOverLimits, AFullQueueEndsTheWaitAtTheDeadlineAndTellsTheReader) {
    testing::TempDir runtime;
    const auto lock = HoldLock(runtime.Path());
    SwampedListener swamped(runtime / "socket");
    ASSERT_TRUE(swamped.full);

    const auto began = Clock::now();
    const auto result = StartSecondProcess(runtime.Path(), "/books/full.htm", 300ms, 5s);
    ASSERT_TRUE(result) << "the start waited without end for room in the queue";
    EXPECT_LT(Clock::now() - began, 3s);
    EXPECT_TRUE(result->second);
    EXPECT_EQ(result->outcome, SendOutcome::QueueFull);
    EXPECT_TRUE(result->toldTheReader);
}

TEST(HandOverLimits, ALockHolderThatNeverListensIsReportedAfterTheWait) {
    testing::TempDir runtime;
    const auto lock = HoldLock(runtime.Path());

    const auto began = Clock::now();
    const auto result = StartSecondProcess(runtime.Path(), "/books/nobody.htm", 300ms, 5s);
    ASSERT_TRUE(result);
    EXPECT_GE(Clock::now() - began, 250ms); // it kept trying while the wait allowed
    EXPECT_TRUE(result->second);
    EXPECT_EQ(result->outcome, SendOutcome::NoListener);
    EXPECT_TRUE(result->toldTheReader);
}

TEST(HandOverLimits, AStartWithoutAFileHasNothingToReport) {
    testing::TempDir runtime;
    const auto lock = HoldLock(runtime.Path());
    auto second = ViewerInstance::Start({}, {runtime.Path(), 300ms});
    EXPECT_TRUE(second->IsSecondInstance());
    EXPECT_TRUE(second->HandOverProblem().empty());
}

TEST(HandOverLimits, TheRunningViewersQueueHoldsABurstOfStarts) {
    testing::TempDir runtime;
    const support::UniqueFd listener = ListenOnUnixSocket(runtime / "socket");
    std::vector<support::UniqueFd> burst;
    for (int i = 0; i < 64; ++i) {
        Connection connection = ConnectToUnixSocket(runtime / "socket");
        ASSERT_EQ(connection.state, ConnectState::Connected) << "start " << i << " found the queue full";
        burst.push_back(std::move(connection.fd));
    }
}

TEST(HandOverLimits, SilentConnectionsFillingTheRunningViewerDoNotTurnAStartAway) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    std::vector<support::UniqueFd> silent;
    for (std::size_t i = 0; i < HandOverServer::kMaxPendingConnections; ++i) {
        silent.push_back(SendRaw(runtime / "socket", {}));
    }
    first.instance->PollOnce();

    auto second = StartSecond(first, runtime.Path(), {"after-the-crowd.htm"});
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"after-the-crowd.htm"});
    EXPECT_TRUE(second->HandOverProblem().empty());
}

// Far more silent connections than the running viewer keeps at once, queued before a real start:
// the oldest silent ones give way, so the start is heard within its wait, not after every silent
// connection has had its time.
TEST(HandOverLimits, AFloodOfSilentConnectionsDoesNotTurnAStartAway) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    std::vector<support::UniqueFd> silent;
    for (std::size_t i = 0; i < 20 * HandOverServer::kMaxPendingConnections; ++i) {
        silent.push_back(SendRaw(runtime / "socket", {}));
    }
    auto second = StartSecond(first, runtime.Path(), {"after-the-flood.htm"});
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"after-the-flood.htm"});
}

// The running viewer answers once the file has been handed on, not when it merely arrived: a
// viewer with a dialog open holds the file, and its sender waits for the real answer.
TEST(HandOverLimits, AHeldFileIsAnsweredOnlyOnceItIsHandedOn) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    first.deliver = false;
    support::UniqueFd peer = SendRaw(runtime / "socket", Message(kHandOverKey, "held.htm"));
    int answer = -1;
    ASSERT_TRUE(first.PollUntil([&] { return (answer = AnswerOn(peer.Get())) != -1; }));
    EXPECT_EQ(answer, kAnswerHeld);
    first.PollFor(30ms);
    EXPECT_TRUE(first.handedOver.empty());
    EXPECT_EQ(AnswerOn(peer.Get()), -1);

    first.deliver = true;
    ASSERT_TRUE(first.PollUntil([&] { return (answer = AnswerOn(peer.Get())) != -1; }));
    EXPECT_EQ(answer, kAnswerShown);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"held.htm"});
}

TEST(HandOverLimits, ASenderWaitsForAHeldFileWithinItsOwnBound) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    first.deliver = false;
    std::unique_ptr<ViewerInstance> second;
    std::atomic<bool> done = false;
    std::thread starter([&] {
        second = ViewerInstance::Start({"shown-later.htm"}, {runtime.Path(), 200ms, 3s});
        done = true;
    });
    first.PollFor(400ms); // past the plain wait: only the held answer keeps the sender waiting
    EXPECT_FALSE(done.load());
    first.deliver = true;
    EXPECT_TRUE(first.PollUntil([&] { return done.load(); }));
    starter.join();
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"shown-later.htm"});
}

TEST(HandOverLimits, AFileHeldPastItsSendersPatienceIsReportedAndNeverShown) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    first.deliver = false;
    std::unique_ptr<ViewerInstance> second;
    std::atomic<bool> done = false;
    std::thread starter([&] {
        second = ViewerInstance::Start({"too-late.htm"}, {runtime.Path(), 200ms, 200ms});
        done = true;
    });
    EXPECT_TRUE(first.PollUntil([&] { return done.load(); }));
    starter.join();
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Held);
    EXPECT_NE(second->HandOverProblem().find("too-late.htm"), std::string::npos);

    first.deliver = true;
    first.PollFor(50ms);
    EXPECT_TRUE(first.handedOver.empty()); // its reader was told it was not shown
    EXPECT_EQ(first.instance->PollOnce(), 0);
}

TEST(HandOverLimits, AMessageWhoseSenderGaveUpBeforeItWasTakenIsNotShown) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    // Sent while the viewer was busy starting, and given up on before its first poll.
    SendRaw(runtime / "socket", Message(kHandOverKey, "gave-up.htm")).Reset();
    // Still waiting, with only its writing side shut: answered as usual.
    support::UniqueFd waiting = SendRaw(runtime / "socket", Message(kHandOverKey, "waiting.htm"));
    shutdown(waiting.Get(), SHUT_WR);
    ASSERT_TRUE(first.PollUntil([&] { return AnswerOn(waiting.Get()) == kAnswerShown; }));
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"waiting.htm"});
}

// A dialog left open while many starts came and gave up: each one that closed its end frees its
// place, so the starts after them are still heard (told their file is held) rather than left
// unanswered in the listening queue.
TEST(HandOverLimits, SendersThatGaveUpOnAHeldFileFreeTheirPlaces) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    first.deliver = false;
    for (std::size_t round = 0; round < 2; ++round) {
        std::vector<support::UniqueFd> crowd;
        for (std::size_t i = 0; i < HandOverServer::kMaxPendingConnections; ++i) {
            crowd.push_back(SendRaw(runtime / "socket", Message(kHandOverKey, "gave-up.htm")));
            ASSERT_TRUE(first.PollUntil([&] { return AnswerOn(crowd.back().Get()) == kAnswerHeld; }))
                << "start " << i << " of round " << round << " was not heard";
        }
        crowd.clear(); // they all give up
    }
    support::UniqueFd late = SendRaw(runtime / "socket", Message(kHandOverKey, "late.htm"));
    ASSERT_TRUE(first.PollUntil([&] { return AnswerOn(late.Get()) == kAnswerHeld; }));

    first.deliver = true;
    ASSERT_TRUE(first.PollUntil([&] { return AnswerOn(late.Get()) == kAnswerShown; }));
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"late.htm"});
}

TEST(HandOverLimits, AViewerEndingWithAHeldFileLetsItsSenderKnow) {
    testing::TempDir runtime;
    auto first = std::make_unique<RunningViewer>(runtime.Path());
    first->deliver = false;
    support::UniqueFd peer = SendRaw(runtime / "socket", Message(kHandOverKey, "orphan.htm"));
    ASSERT_TRUE(first->PollUntil([&] { return AnswerOn(peer.Get()) == kAnswerHeld; }));
    first.reset();
    EXPECT_EQ(AnswerOn(peer.Get()), 0);
}

} // namespace
} // namespace vellumark::instance
