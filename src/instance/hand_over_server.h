#pragma once

#include "instance/broadcast_record.h"
#include "support/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::instance {

// The running viewer's end of the channel. It never blocks: the window layer calls PollOnce()
// from a timer and each call takes what has arrived. A connection that delivers one whole
// message from a process of the same user is handed to the receiver, then answered with one
// byte and closed, so the answer tells the sender its message has been dealt with. Connections
// from other users, cut short, malformed or too slow are closed without an answer and change
// nothing.
class HandOverServer {
public:
    using Receiver = std::function<void(const BroadcastMessage&)>;
    using Clock = std::chrono::steady_clock;

    // Listens at socketPath (see ListenOnUnixSocket). The socket file is removed again by the
    // destructor; messages still held then are closed unanswered.
    HandOverServer(std::string socketPath, Receiver receiver,
                   std::chrono::milliseconds connectionTimeout = std::chrono::seconds(2));
    ~HandOverServer();
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

    int ListeningFd() const { return listener_.Get(); }
    const std::string& SocketPath() const { return socketPath_; }

    // Accepts waiting connections and reads what they sent. With `deliver`, whole messages go to
    // the receiver and are answered; returns their number. Without it (the viewer cannot take
    // a file now), whole messages are held and their senders told so; a later call that
    // delivers hands them on. Requests to bring the window forward are never held. A message whose sender
    // closed its end before it was delivered (it gave up waiting) is dropped and its place freed, held or
    // not. An exception from the receiver leaves PollOnce after the connection concerned is closed
    // unanswered; the others stay for the next call.
    int PollOnce(bool deliver = true);

    // Connections accepted and not yet finished with, held messages included. At most
    // kMaxPendingConnections; when they are all taken, the oldest that has not sent its whole
    // message is closed to make room for the next, and only whole messages make others wait in the
    // listening queue.
    std::size_t PendingConnections() const { return pending_.size(); }

    // More half-sent messages at once than a desktop's starts ever make: the rest wait in the
    // listening queue rather than hold descriptors here.
    static constexpr std::size_t kMaxPendingConnections = 16;
    // Connections taken from the listening queue in one call at most: a flood of them never holds
    // the interface thread.
    static constexpr std::size_t kMostAcceptedAtOnce = 256;

private:
    struct Pending {
        support::UniqueFd fd;
        Clock::time_point deadline; // for the whole message to arrive
        std::vector<std::uint8_t> bytes;
        std::optional<BroadcastMessage> message; // arrived whole, not yet delivered
        bool held = false;                       // the sender was told its message waits
    };

    void AcceptWaiting();
    // Reads what has come; true when the connection is finished with (cut short or malformed).
    bool ReadFrom(Pending& connection);
    // True when the connection is finished with.
    bool Serve(Pending& connection, bool deliver, Clock::time_point now, int& delivered);

    std::string socketPath_;
    Receiver receiver_;
    std::chrono::milliseconds connectionTimeout_;
    support::UniqueFd listener_;
    std::vector<Pending> pending_;
};

} // namespace vellumark::instance
