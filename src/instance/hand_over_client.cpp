#include "instance/hand_over_client.h"

#include "instance/unix_socket.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace vellumark::instance {
namespace {

// Milliseconds left until deadline, never negative.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Waits for events on fd until deadline; false when the time ran out or the wait failed.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, RemainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

SendOutcome SendBroadcastBytes(const std::string& socketPath, const BroadcastBytes& bytes,
                               std::chrono::steady_clock::time_point deadline) {
    support::UniqueFd fd = ConnectToUnixSocket(socketPath);
    if (!fd.Valid()) {
        return SendOutcome::NoListener;
    }
    const auto peer = PeerUserId(fd.Get());
    if (!peer || *peer != geteuid()) {
        return SendOutcome::NoAnswer;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(fd.Get(), POLLOUT, deadline)) {
            return SendOutcome::NoAnswer;
        }
        const ssize_t n =
            send(fd.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return SendOutcome::NoAnswer;
        }
    }
    while (WaitFor(fd.Get(), POLLIN, deadline)) {
        std::uint8_t answer = 0;
        const ssize_t n = recv(fd.Get(), &answer, 1, MSG_DONTWAIT);
        if (n == 1) {
            return SendOutcome::Answered;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            break;
        }
    }
    return SendOutcome::NoAnswer;
}

} // namespace vellumark::instance
