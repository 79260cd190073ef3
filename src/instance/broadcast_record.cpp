/*
 * Packs a key, a length-prefixed text and a double into the fixed-size wire message and back,
 * little-endian regardless of host byte order. Decoding accepts only the exact size and rejects
 * zero bytes in the text.
 */
#include "instance/broadcast_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vellumark::instance {
namespace {

void PutLittleEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t GetLittleEndian(const std::uint8_t* in, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

} // namespace

BroadcastBytes EncodeBroadcastMessage(std::int32_t key, std::string_view text, double data) {
    BroadcastBytes bytes{};
    // Going through uint32 keeps a negative key's bits, and decoding reverses it.
    PutLittleEndian(bytes.data(), static_cast<std::uint32_t>(key), 4);
    std::uint8_t* record = bytes.data() + 4;
    // The length must fit its one byte, so the text is cut at 255.
    const std::size_t length = std::min(text.size(), kBroadcastTextLimit);
    record[0] = static_cast<std::uint8_t>(length);
    // With at most 255 bytes after the length byte, the text ends before the number at offset 256.
    std::memcpy(record + 1, text.data(), length);
    // The double travels as its raw bits, so any value, NaN included, arrives unchanged.
    PutLittleEndian(record + kBroadcastDataOffset, std::bit_cast<std::uint64_t>(data), 8);
    return bytes;
}

std::optional<BroadcastMessage> DecodeBroadcastMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBroadcastMessageSize) {
        return std::nullopt;
    }
    const std::uint8_t* record = bytes.data() + 4;
    BroadcastMessage message;
    message.key = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(bytes.data(), 4)));
    // Any length byte (at most 255) stays inside the record, so no received value reads past it.
    message.text.assign(reinterpret_cast<const char*>(record + 1), record[0]);
    if (message.text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    message.data = std::bit_cast<double>(GetLittleEndian(record + kBroadcastDataOffset, 8));
    return message;
}

} // namespace vellumark::instance
