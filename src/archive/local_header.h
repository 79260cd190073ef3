#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumark::archive {

// The fixed 30-byte part of a ZIP local file header (all fields little-endian in the file).
struct LocalHeader {
    std::uint32_t signature = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
};

constexpr std::size_t kLocalHeaderSize = 30;
// Names longer than this are not extracted: books have always kept their names within it.
constexpr std::size_t kMaxEntryNameLength = 258;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
// The name (and comment) are UTF-8; without it they are in the writer's code page.
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Reads the header fields from the first kLocalHeaderSize bytes at `bytes`.
LocalHeader ParseLocalHeader(const std::uint8_t* bytes);

// The regular local-header signature (bytes 50 4B 03 04), and 00 00 00 50, also read as a header
// because books whose entries carry it exist and must keep opening.
bool IsAcceptedHeaderSignature(std::uint32_t signature);

// The n name bytes as text, cut before the first zero byte.
std::string EntryNameFromBytes(const std::uint8_t* bytes, std::size_t n);

} // namespace vellumark::archive
