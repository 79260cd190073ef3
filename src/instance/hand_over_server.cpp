#include "instance/hand_over_server.h"

#include "instance/unix_socket.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace vellumark::instance {
namespace {

void Answer(int fd, std::uint8_t answer) {
    // A sender that has gone already cannot be told; nothing else depends on it.
    (void)send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The sender closed its end: it gave up waiting. A sender that only shut down its writing side
// still waits for the answer.
bool SenderHasGone(int fd) {
    pollfd entry{fd, 0, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

HandOverServer::HandOverServer(std::string socketPath, Receiver receiver,
                               std::chrono::milliseconds connectionTimeout)
    : socketPath_(std::move(socketPath)), receiver_(std::move(receiver)),
      connectionTimeout_(connectionTimeout), listener_(ListenOnUnixSocket(socketPath_)) {}

HandOverServer::~HandOverServer() {
    listener_.Reset();
    unlink(socketPath_.c_str());
}

int HandOverServer::PollOnce(bool deliver) {
    AcceptWaiting();
    int delivered = 0;
    const auto now = Clock::now();
    for (std::size_t i = 0; i < pending_.size();) {
        bool finished = true;
        try {
            finished = Serve(pending_[i], deliver, now, delivered);
        } catch (...) {
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            throw;
        }
        if (finished) {
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return delivered;
}

void HandOverServer::AcceptWaiting() {
    for (std::size_t taken = 0; taken < kMostAcceptedAtOnce; ++taken) {
        // Full: the oldest connection that has not sent its whole message makes room. Idle
        // connections (a program holding them open, or a flood of them) would otherwise keep the
        // places for their whole time while a real start waits behind them in the queue.
        if (pending_.size() >= kMaxPendingConnections) {
            // What they have sent is read first: only one still without its whole message (or cut
            // short) gives way, never one whose message is merely not read yet.
            const auto idle = std::find_if(pending_.begin(), pending_.end(), [this](Pending& waiting) {
                return !waiting.message && (ReadFrom(waiting) || !waiting.message);
            });
            if (idle == pending_.end()) {
                return;
            }
            pending_.erase(idle);
        }
        support::UniqueFd connection(
            accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.Valid()) {
            return; // EAGAIN, or a connection that went away before it was taken
        }
        const auto peer = PeerUserId(connection.Get());
        if (!peer || *peer != geteuid()) {
            continue;
        }
        pending_.push_back({std::move(connection), Clock::now() + connectionTimeout_, {}, {}, false});
    }
}

bool HandOverServer::Serve(Pending& connection, bool deliver, Clock::time_point now, int& delivered) {
    if (!connection.message) {
        if (ReadFrom(connection)) {
            return true;
        }
        if (!connection.message) {
            return now >= connection.deadline;
        }
    }
    if (SenderHasGone(connection.fd.Get())) {
        // It gave up waiting (this viewer was busy starting, or a dialog held the file) and has
        // told its reader the file was not shown; showing it now would contradict that. Its place
        // is freed at once, so senders waiting in the listening queue behind it are heard even
        // while a dialog stays open.
        return true;
    }
    // Only a file waits for the running command to end; a request to come forward changes
    // nothing that command works on, and a reader who starts the book again wants it now.
    if (!deliver && connection.message->key != kBringForwardKey) {
        if (!connection.held) {
            connection.held = true;
            Answer(connection.fd.Get(), kAnswerHeld);
        }
        return false;
    }
    receiver_(*connection.message);
    ++delivered;
    Answer(connection.fd.Get(), kAnswerShown);
    return true;
}

bool HandOverServer::ReadFrom(Pending& connection) {
    std::uint8_t buffer[kBroadcastMessageSize];
    while (connection.bytes.size() < kBroadcastMessageSize) {
        const std::size_t wanted = kBroadcastMessageSize - connection.bytes.size();
        const ssize_t got = recv(connection.fd.Get(), buffer, wanted, 0);
        if (got > 0) {
            connection.bytes.insert(connection.bytes.end(), buffer, buffer + got);
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return false;
        } else {
            return true; // closed before a whole message arrived
        }
    }
    connection.message = DecodeBroadcastMessage(connection.bytes);
    return !connection.message;
}

} // namespace vellumark::instance
