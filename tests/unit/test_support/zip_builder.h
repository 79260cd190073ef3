#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::testing {

// One local header and its data, every field settable so tests can build damaged archives too.
struct ZipEntry {
    std::string name; // raw bytes; may hold a zero byte
    std::string data; // the bytes as they stand in the archive (compressed for method 8)
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t version = 20;
    std::uint32_t crc = 0;
    std::uint32_t uncompressedSize = 0;
    std::optional<std::uint32_t> compressedSize; // the header's value; data.size() when unset
    std::optional<std::uint16_t> nameLength;     // the header's value; name.size() when unset
    std::string extra;
    std::uint32_t signature = 0x04034B50;
};

// Stored entry of `content`.
ZipEntry StoredEntry(std::string name, std::string_view content);
// Deflated entry (zlib, raw stream) of `content`; flags 0x0002 as the locator wants of a book's
// first entry.
ZipEntry DeflatedEntry(std::string name, std::string_view content, int level = 6, int strategy = 0,
                       std::uint16_t flags = 0x0002);
// An entry around a ready deflate stream of `content`.
ZipEntry DeflatedEntryFromStream(std::string name, std::string_view content, std::string stream,
                                 std::uint16_t flags = 0x0002);

// The local headers in order, then (unless left out) a central directory and its end record,
// as a real archive ends.
std::string BuildZip(const std::vector<ZipEntry>& entries, bool centralDirectory = true);

// A small stand-in for the viewer's program part: bytes that hold no signature.
std::string FakeProgramBytes(std::size_t size = 4096);

// The signature bytes, built here without the code under test.
std::string SignatureBytes();

std::uint32_t Crc32Of(std::string_view bytes);

// Little-endian field writers for hand-made headers.
void PutLe16(std::string& out, std::uint16_t v);
void PutLe32(std::string& out, std::uint32_t v);

} // namespace vellumark::testing
