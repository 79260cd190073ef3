#pragma once

#include "instance/broadcast_record.h"

#include <chrono>
#include <string>

namespace vellumark::instance {

enum class SendOutcome {
    Answered,   // the running viewer has dealt with the message and said so
    NoListener, // nobody listens at the socket (yet)
    QueueFull,  // the listener's queue stayed full until the deadline
    NoAnswer,   // connected, but the peer closed or stayed silent until the deadline, or is not ours
    Held,       // the running viewer took the message but kept it waiting (a dialog of it stayed open)
};

struct SendTimes {
    // Reaching the running viewer and hearing from it must both happen before this.
    std::chrono::steady_clock::time_point deadline;
    // Once the viewer says it holds the message, how much longer to wait for it to be shown.
    std::chrono::milliseconds heldWait{0};
};

// Sends one message to the viewer listening at socketPath and waits for its answer. Never waits
// past the deadline (extended by heldWait once the viewer says it holds the message): a full
// queue is tried again until then. The listener must run as the same user as this process.
SendOutcome SendBroadcastBytes(const std::string& socketPath, const BroadcastBytes& bytes,
                               const SendTimes& times);

} // namespace vellumark::instance
