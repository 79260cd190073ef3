/*
 * Decodes the fixed part of a ZIP local file header from little-endian bytes, tells which
 * signatures count as a header, and turns raw name bytes into a string.
 */
#include "archive/local_header.h"

#include <algorithm>

namespace vellumark::archive {
namespace {

std::uint16_t Le16(const std::uint8_t* p) {
    // Shifting bytes together makes the result independent of the host's byte order and of
    // alignment.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

} // namespace

LocalHeader ParseLocalHeader(const std::uint8_t* bytes) {
    LocalHeader h;
    h.signature = Le32(bytes);
    h.versionNeeded = Le16(bytes + 4);
    h.flags = Le16(bytes + 6);
    h.method = Le16(bytes + 8);
    h.modTime = Le16(bytes + 10);
    h.modDate = Le16(bytes + 12);
    h.crc32 = Le32(bytes + 14);
    h.compressedSize = Le32(bytes + 18);
    h.uncompressedSize = Le32(bytes + 22);
    h.nameLength = Le16(bytes + 26);
    h.extraLength = Le16(bytes + 28);
    return h;
}

bool IsAcceptedHeaderSignature(std::uint32_t signature) {
    return signature == 0x04034B50u || signature == 0x50000000u;
}

std::string EntryNameFromBytes(const std::uint8_t* bytes, std::size_t n) {
    // With no zero byte, find returns bytes + n and the whole name is kept. A leading zero gives
    // an empty name.
    const auto* end = std::find(bytes, bytes + n, std::uint8_t{0});
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes)};
}

} // namespace vellumark::archive
