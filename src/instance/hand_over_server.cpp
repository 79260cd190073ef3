#include "instance/hand_over_server.h"

#include "instance/unix_socket.h"

#include <cerrno>
#include <sys/socket.h>

namespace vellumark::instance {
namespace {

// More than a handful of half-sent messages at once is not a viewer starting: refuse the rest
// rather than hold descriptors for them.
constexpr std::size_t kMaxPendingConnections = 16;

} // namespace

HandOverServer::HandOverServer(std::string socketPath, Receiver receiver,
                               std::chrono::milliseconds connectionTimeout)
    : socketPath_(std::move(socketPath)), receiver_(std::move(receiver)),
      connectionTimeout_(connectionTimeout), listener_(ListenOnUnixSocket(socketPath_)) {}

HandOverServer::~HandOverServer() {
    listener_.Reset();
    unlink(socketPath_.c_str());
}

int HandOverServer::PollOnce() {
    AcceptWaiting();
    int delivered = 0;
    const auto now = Clock::now();
    for (std::size_t i = 0; i < pending_.size();) {
        bool finished = true;
        try {
            finished = ReadFrom(pending_[i], delivered) || now >= pending_[i].deadline;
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
    while (true) {
        support::UniqueFd connection(
            accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.Valid()) {
            return; // EAGAIN, or a connection that went away before it was taken
        }
        const auto peer = PeerUserId(connection.Get());
        if (!peer || *peer != geteuid() || pending_.size() >= kMaxPendingConnections) {
            continue;
        }
        pending_.push_back({std::move(connection), Clock::now() + connectionTimeout_, {}});
    }
}

bool HandOverServer::ReadFrom(Pending& connection, int& delivered) {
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
    const auto message = DecodeBroadcastMessage(connection.bytes);
    if (!message) {
        return true;
    }
    receiver_(*message);
    ++delivered;
    // The answer tells the sender its file has been handed on; if it has gone already, fine.
    const std::uint8_t answer = 1;
    (void)send(connection.fd.Get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return true;
}

} // namespace vellumark::instance
