/*
 * Sends one message to the running viewer over its Unix socket and reads its one-byte answer
 * without blocking past a single deadline. SendBroadcastBytes connects through ConnectBefore,
 * which retries a full queue, and refuses a peer of another user. It then writes the bytes with
 * SendAll and reads answers. Every wait goes through WaitFor, whose poll timeout RemainingMs
 * derives from the deadline.
 */
#include "instance/hand_over_client.h"

#include "instance/unix_socket.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace vellumark::instance {
namespace {

using Clock = std::chrono::steady_clock;

// How soon a full queue is tried again: the running viewer takes connections every 50 ms.
constexpr auto kQueueRetryPause = std::chrono::milliseconds(20);

// Milliseconds left until deadline, never negative.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The value is capped at 60 000 so the int cast cannot overflow: a deadline 90 s away gives
    // 60000, and WaitFor polls again for the rest.
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Waits for events on fd until deadline; false when the time ran out or the wait failed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, RemainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 && Clock::now() < deadline) {
            continue; // a wait longer than poll's cap
        }
        // A timeout at the deadline, or any error other than EINTR, ends the wait; after EINTR the
        // loop recomputes the time left and polls again.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Connects, trying a full queue again until the deadline.
Connection ConnectBefore(const std::string& socketPath, Clock::time_point deadline) {
    while (true) {
        Connection connection = ConnectToUnixSocket(socketPath);
        // Retrying stops when the next pause would reach the deadline, so the caller gets
        // QueueFull rather than sleeping past it.
        if (connection.state != ConnectState::QueueFull || Clock::now() + kQueueRetryPause >= deadline) {
            return connection;
        }
        std::this_thread::sleep_for(kQueueRetryPause);
    }
}

bool SendAll(int fd, const BroadcastBytes& bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, deadline)) {
            return false;
        }
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

SendOutcome SendBroadcastBytes(const std::string& socketPath, const BroadcastBytes& bytes,
                               const SendTimes& times) {
    auto deadline = times.deadline;
    const Connection connection = ConnectBefore(socketPath, deadline);
    if (connection.state == ConnectState::NoListener) {
        return SendOutcome::NoListener;
    }
    if (connection.state == ConnectState::QueueFull) {
        return SendOutcome::QueueFull;
    }
    const int fd = connection.fd.Get();
    const auto peer = PeerUserId(fd);
    // Nothing is sent to a peer that runs as another user or whose user cannot be read.
    if (!peer || *peer != geteuid() || !SendAll(fd, bytes, deadline)) {
        return SendOutcome::NoAnswer;
    }
    bool held = false;
    while (WaitFor(fd, POLLIN, deadline)) {
        std::uint8_t answer = 0;
        const ssize_t n = recv(fd, &answer, 1, MSG_DONTWAIT);
        if (n == 1 && answer == kAnswerHeld) {
            if (!held) {
                held = true;
                // Only the first Held answer extends the deadline, and never shortens it: with 1 s
                // left and heldWait 5 s, the deadline becomes 5 s from now.
                deadline = std::max(deadline, Clock::now() + times.heldWait);
            }
            continue;
        }
        if (n == 1) {
            return answer == kAnswerShown ? SendOutcome::Answered : SendOutcome::NoAnswer;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return SendOutcome::NoAnswer; // the viewer closed without dealing with the message
        }
    }
    // The deadline ran out; the result is Held only if the viewer had said it was holding the
    // message.
    return held ? SendOutcome::Held : SendOutcome::NoAnswer;
}

} // namespace vellumark::instance
