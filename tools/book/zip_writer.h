#pragma once

#include "file_io.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

namespace vellumark::book {

// A modification time in the two 16-bit MS-DOS fields of a ZIP header.
struct DosTime {
    std::uint16_t time = 0;
    std::uint16_t date = (1 << 5) | 1; // 1980-01-01, the earliest the format can hold
};
DosTime DosTimeFromUnix(std::int64_t seconds);

// Writes a ZIP archive (no ZIP64, no data descriptors) to the end of an output file that may already
// hold other bytes (the viewer program). Offsets in the central directory are offsets in the whole
// file, so ordinary ZIP tools read the result without complaint about the bytes in front.
class ZipWriter {
public:
    // The format's own limits; crossing one raises ToolError.
    static constexpr std::uint64_t MaxOffset = 0xFFFFFFFFu;
    static constexpr std::size_t MaxEntries = 0xFFFF;

    // `bookName` names the archive in messages.
    ZipWriter(OutputFile& out, std::string bookName, int compressionLevel);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds a file. Its data is deflated unless storing it is smaller; `asBookStart` deflates in any
    // case and sets the header values the viewer searches for (version 20, flags 0x0002, method 8).
    void AddFile(const std::string& name, std::string_view data, DosTime time, std::uint32_t unixMode,
                 bool asBookStart = false);
    // Adds a folder entry; `name` ends with '/'.
    void AddFolder(const std::string& name, DosTime time, std::uint32_t unixMode);
    // Writes the central directory and the end record.
    void Finish();

    std::size_t EntryCount() const { return entries_.size(); }

private:
    struct CentralEntry {
        std::string name;
        std::uint16_t flags;
        std::uint16_t method;
        DosTime time;
        std::uint32_t crc;
        std::uint32_t compressedSize;
        std::uint32_t uncompressedSize;
        std::uint32_t externalAttributes;
        std::uint32_t localHeaderOffset;
    };

    static void PutSharedHeaderFields(std::string& out, const CentralEntry& entry);
    void WriteEntry(CentralEntry entry, std::string_view payload);
    void CheckFits(std::uint64_t moreBytes) const;

    OutputFile& out_;
    std::string bookName_;
    // Bytes the central directory will take for the entries written so far.
    std::uint64_t directoryBytes_ = 0;
    libdeflate_compressor* compressor_;
    std::string compressed_;
    std::vector<CentralEntry> entries_;
};

} // namespace vellumark::book
