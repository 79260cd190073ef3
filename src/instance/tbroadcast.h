#pragma once

#include "instance/broadcast_record.h"
#include "instance/hand_over_client.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vellumark::instance {

// The component that carries a short text and a number between viewers. Sending goes through
// Transport (the running viewer's socket, set by the instance check); receiving is whatever the
// channel hands to ReceiveBroadcast. A viewer never receives its own message.
class TBroadcast {
public:
    using Tlisten = std::function<void(const std::string& inText, double inData, std::int32_t inKey)>;
    using TransportFunction = std::function<SendOutcome(const BroadcastBytes&)>;

    std::int32_t Key = 13;
    bool EnableInput = true;
    bool EnableOutput = true;
    double OutData = 0.0;
    Tlisten OnBroadcastMsg;
    TransportFunction Transport;

    // The text part is a short text: what is stored is cut to its first 255 bytes.
    void SetOutText(const std::string& text);
    const std::string& OutText() const { return outText_; }

    // Does nothing (and reports NoListener) when output is off or there is no transport.
    SendOutcome SendBroadcast();
    void ReceiveBroadcast(const BroadcastMessage& message);

private:
    std::string outText_;
};

// What the main window does with a message: only the hand-over key counts; the text goes to
// handOver (which makes it the Home target and shows it) whether or not a file exists under it.
void Broadcast1BroadcastMsg(const std::string& inText, double inData, std::int32_t inKey,
                            const std::function<void(const std::string&)>& handOver);

} // namespace vellumark::instance
