#pragma once

#include "instance/broadcast_record.h"

#include <chrono>
#include <string>

namespace vellumark::instance {

enum class SendOutcome {
    Answered,   // the running viewer took the message and said so
    NoListener, // nobody listens at the socket (yet)
    NoAnswer,   // connected, but no answer came before the deadline, or the peer is not ours
};

// Sends one message to the viewer listening at socketPath and waits, until deadline at the
// latest, for its one-byte answer. The listener must run as the same user as this process.
SendOutcome SendBroadcastBytes(const std::string& socketPath, const BroadcastBytes& bytes,
                               std::chrono::steady_clock::time_point deadline);

} // namespace vellumark::instance
