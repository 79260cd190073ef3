/*
 * Builds, sends and receives the short messages between viewers. SendBroadcast encodes Key, the
 * stored text and OutData and hands the bytes to Transport. ReceiveBroadcast passes a decoded
 * message on when input is on, and Broadcast1BroadcastMsg acts only on the hand-over key.
 */
#include "instance/tbroadcast.h"

namespace vellumark::instance {

void TBroadcast::SetOutText(const std::string& text) {
    outText_ = text.substr(0, kBroadcastTextLimit);
}

SendOutcome TBroadcast::SendBroadcast() {
    if (!EnableOutput || !Transport) {
        return SendOutcome::NoListener;
    }
    return Transport(EncodeBroadcastMessage(Key, outText_, OutData));
}

void TBroadcast::ReceiveBroadcast(const BroadcastMessage& message) {
    if (EnableInput && OnBroadcastMsg) {
        OnBroadcastMsg(message.text, message.data, message.key);
    }
}

void Broadcast1BroadcastMsg(const std::string& inText, double /*inData*/, std::int32_t inKey,
                            const std::function<void(const std::string&)>& handOver) {
    if (inKey != kHandOverKey || !handOver) {
        return;
    }
    handOver(inText);
}

} // namespace vellumark::instance
