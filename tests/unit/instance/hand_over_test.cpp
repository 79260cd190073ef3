/*
 * Checks single-instance start-up in a runtime folder. The first ViewerInstance becomes the
 * running viewer with a listening socket; a later start becomes the second instance and either
 * hands over its first argument or asks the first to come forward. HandOverServer is tested on its
 * own for messages split across sends, silent peers, a receiver that throws and peers of another
 * user. Forked processes stand in for truly separate starts, including a running viewer killed
 * without cleanup.
 */
#include "instance/hand_over_server.h"
#include "instance/unix_socket.h"
#include "instance/viewer_instance.h"

#include "instance/hand_over_fixture.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vellumark::instance {
namespace {

using namespace std::chrono_literals;

// Collects the entry names of a folder into a set, so two listings compare equal whatever order
// the directory yields them in.
std::set<std::string> FolderListing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(SingleInstance, FirstViewerListensAndASecondHandsItsFileOver) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    EXPECT_FALSE(first.instance->IsSecondInstance());
    EXPECT_TRUE(first.instance->Problem().empty());
    EXPECT_GE(first.instance->ListeningFd(), 0);

    const auto before = FolderListing(runtime.Path());
    // Only the first argument travels; "ignored" must not show up in handedOver.
    auto second = StartSecond(first, runtime.Path(), {"chapter 2/page.htm", "ignored"});
    EXPECT_TRUE(second->IsSecondInstance());
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(second->ListeningFd(), -1);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"chapter 2/page.htm"}); // relative names as sent
    EXPECT_EQ(FolderListing(runtime.Path()), before); // the second viewer leaves nothing behind
}

TEST(SingleInstance, SecondViewerWithoutArgumentAsksTheFirstToComeForward) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    auto second = StartSecond(first, runtime.Path(), {});
    EXPECT_TRUE(second->IsSecondInstance());
    EXPECT_EQ(second->HandOverOutcome(), SendOutcome::Answered);
    EXPECT_EQ(first.broughtForward, 1);
    EXPECT_TRUE(first.handedOver.empty());
}

TEST(SingleInstance, LongArgumentArrivesCutTo255Bytes) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    // 250 'd's plus the 26-byte "/page-with-a-long-name.htm" make 276 bytes; the first 255 are the
    // 250 'd's followed by "/page".
    const std::string name = std::string(250, 'd') + "/page-with-a-long-name.htm";
    StartSecond(first, runtime.Path(), {name});
    EXPECT_EQ(first.handedOver, std::vector<std::string>{name.substr(0, 255)});
}

TEST(SingleInstance, TheFirstViewerGoingAwayMakesRoomForTheNext) {
    testing::TempDir runtime;
    { RunningViewer first(runtime.Path()); }
    // Leaving the scope above destroyed the running viewer, which must remove both its socket and
    // its lock file.
    EXPECT_FALSE(std::filesystem::exists(runtime / "socket"));
    EXPECT_FALSE(std::filesystem::exists(runtime / "lock"));
    RunningViewer next(runtime.Path());
    EXPECT_FALSE(next.instance->IsSecondInstance());
}

TEST(SingleInstance, AnUnsafeRuntimeFolderLetsTheViewerRunAlone) {
    testing::TempDir scratch;
    // A world-writable runtime folder is refused: the viewer runs as if first, names the folder in
    // Problem(), opens no listener, and its PollOnce() returns 0.
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0777), 0);
    auto instance = ViewerInstance::Start({"a.htm"}, {scratch.Path(), 1s});
    EXPECT_FALSE(instance->IsSecondInstance());
    EXPECT_NE(instance->Problem().find(scratch.Path()), std::string::npos);
    EXPECT_EQ(instance->ListeningFd(), -1);
    EXPECT_EQ(instance->PollOnce(), 0);
}

// Messages that are not a whole hand-over from a viewer change nothing in the running one.
TEST(SingleInstance, WrongKeyAndMalformedMessagesChangeNothing) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    const std::string socket = runtime / "socket";
    const auto good = Message(kHandOverKey, "a.htm");

    // answer is the byte the peer reads back: 1 is the same answer the good message gets at the
    // end, 0 means closed without one.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int answer; // what the peer gets
    } cases[] = {
        {"another key", Message(13, "a.htm"), 1},
        {"record cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 200), 0},
        {"key only", std::vector<std::uint8_t>(good.begin(), good.begin() + 4), 0},
        {"nothing at all", {}, 0},
        {"zero byte in the name",
         [&] {
             auto bytes = good;
             bytes[6] = 0;
             return bytes;
         }(),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::UniqueFd peer = SendRaw(socket, c.bytes);
        // Shutting the writing side gives a short record an end of input, not only the silence
        // limit.
        shutdown(peer.Get(), SHUT_WR);
        int answer = -1;
        // The lambda stores the byte it saw so the check below can compare it after polling stops.
        ASSERT_TRUE(first.PollUntil([&] { return (answer = AnswerOn(peer.Get())) != -1; }));
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(first.handedOver.empty());
    }
    // Still listening afterwards.
    support::UniqueFd peer = SendRaw(socket, good);
    ASSERT_TRUE(first.PollUntil([&] { return AnswerOn(peer.Get()) == 1; }));
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"a.htm"});
}

TEST(HandOverServer, MessageSentInPiecesArrivesWhole) {
    testing::TempDir folder;
    std::vector<std::string> got;
    HandOverServer server(folder / "socket", [&](const BroadcastMessage& m) { got.push_back(m.text); });
    const auto bytes = Message(kHandOverKey, "piecewise.htm");
    support::UniqueFd peer =
        SendRaw(server.SocketPath(), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
    server.PollOnce();
    // A partial record keeps its connection pending and delivers nothing.
    EXPECT_EQ(server.PendingConnections(), 1u);
    EXPECT_TRUE(got.empty());
    ASSERT_EQ(send(peer.Get(), bytes.data() + 100, bytes.size() - 100, MSG_NOSIGNAL), 168);
    // Once the rest arrives, the same connection yields the whole message in one poll, which
    // returns 1.
    EXPECT_EQ(server.PollOnce(), 1);
    EXPECT_EQ(got, std::vector<std::string>{"piecewise.htm"});
    EXPECT_EQ(AnswerOn(peer.Get()), 1);
    EXPECT_EQ(server.PendingConnections(), 0u);
}

TEST(HandOverServer, SilentPeerIsDroppedAfterItsTime) {
    testing::TempDir folder;
    int delivered = 0;
    HandOverServer server(
        folder / "socket", [&](const BroadcastMessage&) { ++delivered; }, 30ms);
    support::UniqueFd peer = SendRaw(server.SocketPath(), {});
    server.PollOnce();
    EXPECT_EQ(server.PendingConnections(), 1u);
    std::this_thread::sleep_for(40ms);
    server.PollOnce();
    EXPECT_EQ(server.PendingConnections(), 0u);
    // A dropped peer is closed without an answer byte.
    EXPECT_EQ(AnswerOn(peer.Get()), 0);
    EXPECT_EQ(delivered, 0);
}

TEST(HandOverServer, ReceiverErrorLeavesThePollAndTheServerWorking) {
    testing::TempDir folder;
    bool fail = true;
    std::vector<std::string> got;
    HandOverServer server(folder / "socket", [&](const BroadcastMessage& m) {
        if (fail) {
            throw std::runtime_error("cannot show");
        }
        got.push_back(m.text);
    });
    support::UniqueFd first = SendRaw(server.SocketPath(), Message(kHandOverKey, "one.htm"));
    // The receiver's exception escapes PollOnce, and its peer is closed unanswered; the next
    // message is still served normally.
    EXPECT_THROW(server.PollOnce(), std::runtime_error);
    EXPECT_EQ(AnswerOn(first.Get()), 0);
    fail = false;
    support::UniqueFd second = SendRaw(server.SocketPath(), Message(kHandOverKey, "two.htm"));
    EXPECT_EQ(server.PollOnce(), 1);
    EXPECT_EQ(got, std::vector<std::string>{"two.htm"});
}

TEST(HandOverServer, IgnoresPeersOfAnotherUser) {
    // Switching the child to another user id needs root.
    if (geteuid() != 0) {
        GTEST_SKIP() << "running a peer as another user needs root";
    }
    testing::TempDir folder;
    // 0755 lets the other user pass through the folder to reach the socket.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    int delivered = 0;
    HandOverServer server(folder / "socket", [&](const BroadcastMessage&) { ++delivered; });
    // Only so that the other user can reach it at all; the viewer's own folder is private.
    ASSERT_EQ(chmod(server.SocketPath().c_str(), 0666), 0);

    int answerPipe[2];
    ASSERT_EQ(pipe(answerPipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(answerPipe[0]);
        // 'a': the server answered; 'n': it closed on us (at once, or after reading); 'u': no peer.
        char outcome = 'u';
        // Groups and gid are dropped before uid, since after setuid the process may no longer
        // change them.
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            try {
                support::UniqueFd fd = ConnectToUnixSocket(server.SocketPath()).fd;
                const auto bytes = Message(kHandOverKey, "planted.htm");
                std::uint8_t byte = 0;
                pollfd entry{fd.Get(), POLLIN, 0};
                // 268 is the full message size; 'a' needs the whole send and an answer byte within
                // 3 seconds.
                outcome = fd.Valid() && send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == 268 &&
                                  poll(&entry, 1, 3000) > 0 && recv(fd.Get(), &byte, 1, 0) == 1
                              ? 'a'
                              : 'n';
            } catch (const std::exception&) {
            }
        }
        (void)!write(answerPipe[1], &outcome, 1);
        _exit(0);
    }
    close(answerPipe[1]);
    char outcome = 0;
    pollfd entry{answerPipe[0], POLLIN, 0};
    // The parent keeps the server polling until the child reports, at most 2000 rounds of about
    // 2ms each.
    for (int i = 0; i < 2000 && poll(&entry, 1, 0) == 0; ++i) {
        server.PollOnce();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(read(answerPipe[0], &outcome, 1), 1);
    close(answerPipe[0]);
    waitpid(child, nullptr, 0);
    // 'n' means the connection was closed on the other user without an answer.
    EXPECT_EQ(outcome, 'n');
    EXPECT_EQ(delivered, 0);
}

// Two real processes: a forked child plays the second start.
pid_t StartSecondProcess(const std::string& folder, const std::string& argument) {
    // The child's exit status tells the parent whether it became the second instance and got an
    // answer.
    const pid_t child = fork();
    if (child == 0) {
        auto second = ViewerInstance::Start({argument}, {folder, 3s});
        // _exit skips the child's copy of static destructors and atexit handlers inherited from
        // the test process.
        _exit(second->IsSecondInstance() && second->HandOverOutcome() == SendOutcome::Answered ? 0 : 1);
    }
    return child;
}

int WaitWhilePolling(RunningViewer& running, pid_t child) {
    int status = -1;
    // WNOHANG keeps the running viewer polling while the child works; status stays -1 if the time
    // runs out first.
    running.PollUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    return status;
}

TEST(SingleInstanceProcesses, SecondProcessHandsOverAndEnds) {
    testing::TempDir runtime;
    RunningViewer first(runtime.Path());
    const int status = WaitWhilePolling(first, StartSecondProcess(runtime.Path(), "/books/other.htm"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"/books/other.htm"});
}

TEST(SingleInstanceProcesses, KilledViewerLeavesNothingThatStopsTheNext) {
    testing::TempDir runtime;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t doomed = fork();
    if (doomed == 0) {
        auto instance = ViewerInstance::Start({}, {runtime.Path(), 1s});
        const char state = instance->IsSecondInstance() ? 's' : 'f';
        (void)!write(ready[1], &state, 1);
        // Keeps the child as the running viewer until SIGKILL, so none of its cleanup runs.
        pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    // The parent also closes the write end it inherited, as the pipe is no longer needed.
    close(ready[1]);
    EXPECT_EQ(state, 'f');
    kill(doomed, SIGKILL);
    waitpid(doomed, nullptr, 0);
    // The killed viewer left its socket file behind with no listener on it.
    ASSERT_TRUE(std::filesystem::exists(runtime / "socket")); // stale, nobody listens

    RunningViewer next(runtime.Path());
    EXPECT_FALSE(next.instance->IsSecondInstance());
    const int status = WaitWhilePolling(next, StartSecondProcess(runtime.Path(), "after.htm"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(next.handedOver, std::vector<std::string>{"after.htm"});
}

TEST(SingleInstance, StaleSocketWithoutLockHolderIsReplaced) {
    testing::TempDir runtime;
    {
        // Closing the listener at the end of this scope leaves the socket file in place, as a
        // crashed viewer would.
        support::UniqueFd stale = ListenOnUnixSocket(runtime / "socket"); // closed without unlinking
    }
    ASSERT_TRUE(std::filesystem::exists(runtime / "socket"));
    // Without a lock holder the stale file does not make this start a second instance; it must
    // take over the socket.
    RunningViewer first(runtime.Path());
    EXPECT_FALSE(first.instance->IsSecondInstance());
    StartSecond(first, runtime.Path(), {"x.htm"});
    EXPECT_EQ(first.handedOver, std::vector<std::string>{"x.htm"});
}

} // namespace
} // namespace vellumark::instance
