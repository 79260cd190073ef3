/*
 * Builds ZIP archive bytes by hand for tests, including deliberately inconsistent ones. The entry
 * helpers fill a ZipEntry with the CRC and uncompressed size of the original content. BuildZip
 * then writes each entry's local header, name, extra field and data in order. Meanwhile it
 * collects a central directory record that points back at the offset of that header. Header fields
 * go out exactly as set, so a test can give a wrong signature, size or name length.
 * FakeProgramBytes gives deterministic filler, and SignatureBytes gives a fixed ten-byte sequence.
 */
#include "test_support/zip_builder.h"

#include "test_support/compressors.h"

#include <zlib.h>

namespace vellumark::testing {

void PutLe16(std::string& out, std::uint16_t v) {
    // Least significant byte first, as ZIP stores its fields, so PutLe32 of 0x04034B50 writes 50
    // 4B 03 04.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutLe32(std::string& out, std::uint32_t v) {
    PutLe16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    PutLe16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t Crc32Of(std::string_view bytes) {
    // crc32 seeded with 0 gives the standard CRC-32 of the bytes. The size is narrowed to uInt for
    // the call.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

ZipEntry StoredEntry(std::string name, std::string_view content) {
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::string(content);
    e.method = 0;
    // A stored entry asks for version 10; deflated entries keep the struct's default of 20.
    e.version = 10;
    e.crc = Crc32Of(content);
    e.uncompressedSize = static_cast<std::uint32_t>(content.size());
    return e;
}

ZipEntry DeflatedEntryFromStream(std::string name, std::string_view content, std::string stream,
                                 std::uint16_t flags) {
    ZipEntry e;
    e.name = std::move(name);
    // data holds the compressed stream, while crc and uncompressedSize describe content, since ZIP
    // checks the data after inflating.
    e.data = std::move(stream);
    e.method = 8;
    e.flags = flags;
    e.crc = Crc32Of(content);
    e.uncompressedSize = static_cast<std::uint32_t>(content.size());
    return e;
}

ZipEntry DeflatedEntry(std::string name, std::string_view content, int level, int strategy,
                       std::uint16_t flags) {
    // The raw stream is made from content with the given level and strategy, then wrapped exactly
    // like a ready stream.
    return DeflatedEntryFromStream(std::move(name), content, ZlibDeflateRaw(content, level, strategy), flags);
}

std::string BuildZip(const std::vector<ZipEntry>& entries, bool centralDirectory) {
    std::string out;
    std::string central;
    for (const auto& e : entries) {
        // The offset is taken before the header is written, so the central record points at this
        // entry's signature.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // An unset override falls back to the real size; a set one changes only the header field,
        // never the bytes that follow.
        const auto compressed = e.compressedSize.value_or(static_cast<std::uint32_t>(e.data.size()));
        const auto nameLength = e.nameLength.value_or(static_cast<std::uint16_t>(e.name.size()));
        PutLe32(out, e.signature);
        PutLe16(out, e.version);
        PutLe16(out, e.flags);
        PutLe16(out, e.method);
        PutLe16(out, 0x6000); // 12:00
        PutLe16(out, 0x5A21); // 2025-01-01
        PutLe32(out, e.crc);
        PutLe32(out, compressed);
        PutLe32(out, e.uncompressedSize);
        PutLe16(out, nameLength);
        PutLe16(out, static_cast<std::uint16_t>(e.extra.size()));
        out += e.name;
        out += e.extra;
        out += e.data;

        PutLe32(central, 0x02014B50);
        // Version made by is 20, followed by the entry's own version needed.
        PutLe16(central, 20);
        PutLe16(central, e.version);
        PutLe16(central, e.flags);
        PutLe16(central, e.method);
        PutLe16(central, 0x6000);
        PutLe16(central, 0x5A21);
        PutLe32(central, e.crc);
        PutLe32(central, compressed);
        PutLe32(central, e.uncompressedSize);
        // The central record always uses the real name length and zero for the extra length,
        // comment length, disk number and both attribute fields.
        PutLe16(central, static_cast<std::uint16_t>(e.name.size()));
        PutLe16(central, 0);
        PutLe16(central, 0);
        PutLe16(central, 0);
        PutLe16(central, 0);
        PutLe32(central, 0);
        PutLe32(central, offset);
        central += e.name;
    }
    // When left out, the output ends right after the last entry's data; the collected central
    // records are simply dropped.
    if (centralDirectory) {
        const auto centralOffset = static_cast<std::uint32_t>(out.size());
        out += central;
        PutLe32(out, 0x06054B50);
        // Both disk numbers are 0, and the entry count is written twice: once for this disk and
        // once as the total.
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, static_cast<std::uint16_t>(entries.size()));
        PutLe16(out, static_cast<std::uint16_t>(entries.size()));
        PutLe32(out, static_cast<std::uint32_t>(central.size()));
        PutLe32(out, centralOffset);
        // A comment length of 0 ends the record.
        PutLe16(out, 0);
    }
    return out;
}

std::string FakeProgramBytes(std::size_t size) {
    // ELF-like noise with plenty of 'P', 'K' and zero bytes, but never the whole signature.
    std::string out = "\x7f"
                      "ELF";
    // A fixed seed and a linear congruential step give the same bytes for the same size on every
    // run.
    unsigned state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        static const char pool[] = {'P', 'K', 'p', 'k', '\x03', '\x04', '\x14', '\0', '\x02', '\x08', 'x'};
        // Bits 16 and up choose the pool byte, because the lowest bits of this kind of generator
        // repeat quickly.
        out += pool[(state >> 16) % sizeof pool];
    }
    // resize also trims the four-byte prefix when size is below 4; size 2, for example, keeps only
    // its first two bytes.
    out.resize(size);
    return out;
}

std::string SignatureBytes() {
    // The explicit length of 10 keeps the zero bytes, which would otherwise end the text early.
    return std::string("PK\x03\x04\x14\x00\x02\x00\x08\x00", 10);
}

} // namespace vellumark::testing
