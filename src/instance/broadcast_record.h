#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellumark::instance {

// What one viewer sends another: the 4-byte key, then the 264-byte record (a length byte, up to
// 255 text bytes, the number at offset 256), all little-endian.
inline constexpr std::size_t kBroadcastRecordSize = 264;
inline constexpr std::size_t kBroadcastMessageSize = 4 + kBroadcastRecordSize;
inline constexpr std::size_t kBroadcastTextLimit = 255;
inline constexpr std::size_t kBroadcastDataOffset = 256;

// The key a starting viewer sends with the file it hands over.
inline constexpr std::int32_t kHandOverKey = 58;
// The key a viewer started again without a file sends (with empty text): the running viewer of
// the book brings its window forward.
inline constexpr std::int32_t kBringForwardKey = 59;

// The running viewer's answers, one byte each. Shown: the message has been dealt with (a handed
// over file is with the browser). Held: the message arrived but waits until a dialog of the
// running viewer closes; Shown (or a close, when the viewer ends first) follows.
inline constexpr std::uint8_t kAnswerShown = 1;
inline constexpr std::uint8_t kAnswerHeld = 2;

struct BroadcastMessage {
    std::int32_t key = 0;
    std::string text;
    double data = 0.0;
};

using BroadcastBytes = std::array<std::uint8_t, kBroadcastMessageSize>;

// Text longer than 255 bytes is cut to its first 255; the unused text bytes are zero.
BroadcastBytes EncodeBroadcastMessage(std::int32_t key, std::string_view text, double data);

// Anything but exactly one whole message gives nullopt, and so does a text holding a zero byte:
// no file name can contain one, and passing it on would name a different file than was sent.
std::optional<BroadcastMessage> DecodeBroadcastMessage(std::span<const std::uint8_t> bytes);

} // namespace vellumark::instance
