#pragma once

#include "instance/broadcast_record.h"
#include "support/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellumark::instance {

// The running viewer's end of the channel. It never blocks: the window layer calls PollOnce()
// from a timer (or when ListeningFd() becomes readable) and each call takes what has arrived.
// A connection that delivers one whole message from a process of the same user is handed to
// the receiver, then answered with one byte and closed. Connections from other users, cut
// short, malformed or too slow are closed without an answer and change nothing.
class HandOverServer {
public:
    using Receiver = std::function<void(const BroadcastMessage&)>;
    using Clock = std::chrono::steady_clock;

    // Listens at socketPath (see ListenOnUnixSocket). The socket file is removed again by the
    // destructor.
    HandOverServer(std::string socketPath, Receiver receiver,
                   std::chrono::milliseconds connectionTimeout = std::chrono::seconds(2));
    ~HandOverServer();
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

    int ListeningFd() const { return listener_.Get(); }
    const std::string& SocketPath() const { return socketPath_; }

    // Accepts waiting connections and reads what they sent. Returns the number of messages
    // handed to the receiver. An exception from the receiver leaves PollOnce after the
    // connection concerned is closed; the others stay pending for the next call.
    int PollOnce();

    std::size_t PendingConnections() const { return pending_.size(); }

private:
    struct Pending {
        support::UniqueFd fd;
        Clock::time_point deadline;
        std::vector<std::uint8_t> bytes;
    };

    void AcceptWaiting();
    // True when the connection is finished with (delivered or dropped).
    bool ReadFrom(Pending& connection, int& delivered);

    std::string socketPath_;
    Receiver receiver_;
    std::chrono::milliseconds connectionTimeout_;
    support::UniqueFd listener_;
    std::vector<Pending> pending_;
};

} // namespace vellumark::instance
