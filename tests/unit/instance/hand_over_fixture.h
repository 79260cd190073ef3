#pragma once

#include "instance/unix_socket.h"
#include "instance/viewer_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace vellumark::instance {

using namespace std::chrono_literals;

// A running viewer of `book`: the first instance in a runtime folder, recording what is handed
// over and how often it is asked to come forward.
class RunningViewer {
public:
    explicit RunningViewer(const std::string& folder, const std::string& book = {})
        : instance(ViewerInstance::Start({}, {.runtimeFolder = folder, .handOverWait = 2s, .book = book})) {
        instance->SetHandOverHandler([this](const std::string& name) { handedOver.push_back(name); });
        instance->SetBringForwardHandler([this] { ++broughtForward; });
    }

    // Polls as the window layer's timer does until done() holds or the time is up.
    template <typename Done> bool PollUntil(Done done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            instance->PollOnce(deliver);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    void PollFor(std::chrono::milliseconds span) {
        PollUntil([] { return false; }, span);
    }

    std::unique_ptr<ViewerInstance> instance;
    std::vector<std::string> handedOver;
    int broughtForward = 0;
    // False while the window layer could not show a file (a dialog of the viewer is open).
    bool deliver = true;
};

// Starts a second viewer (of `book`) on another thread, as a separate start would, while the
// running one keeps polling.
inline std::unique_ptr<ViewerInstance> StartSecond(RunningViewer& running, const std::string& folder,
                                                   std::vector<std::string> args,
                                                   const std::string& book = {}) {
    std::unique_ptr<ViewerInstance> second;
    std::atomic<bool> done = false;
    std::thread starter([&] {
        second = ViewerInstance::Start(args, {.runtimeFolder = folder, .handOverWait = 3s, .book = book});
        done = true;
    });
    running.PollUntil([&] { return done.load(); });
    starter.join();
    return second;
}

// Connects by hand and sends raw bytes, as some other program of the same user might.
inline support::UniqueFd SendRaw(const std::string& socketPath, const std::vector<std::uint8_t>& bytes) {
    support::UniqueFd fd = ConnectToUnixSocket(socketPath).fd;
    EXPECT_TRUE(fd.Valid());
    if (!bytes.empty()) {
        EXPECT_EQ(send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    return fd;
}

// What the peer got back: the answer byte (kAnswerShown, kAnswerHeld), 0 = closed without one,
// -1 = nothing yet.
inline int AnswerOn(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0) {
        return -1;
    }
    std::uint8_t byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 1 ? byte : 0;
}

inline std::vector<std::uint8_t> Message(std::int32_t key, const std::string& text) {
    const BroadcastBytes bytes = EncodeBroadcastMessage(key, text, 0);
    return {bytes.begin(), bytes.end()};
}

} // namespace vellumark::instance
