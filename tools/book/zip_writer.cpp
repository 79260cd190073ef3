#include "zip_writer.h"

#include "tool_error.h"

#include <ctime>
#include <libdeflate.h>
#include <sys/stat.h>

namespace vellumark::book {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t EndRecordSignature = 0x06054B50;
constexpr std::uint16_t VersionNeeded = 20;            // deflate
constexpr std::uint16_t VersionMadeBy = (3 << 8) | 20; // Unix host, so unzip restores permissions
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflated = 8;
// Bit 1 with method 8 tells "maximum compression"; the viewer's locator requires it on the first
// entry, and it is true of every entry deflated here.
constexpr std::uint16_t FlagsDeflatedMaximum = 0x0002;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;

void Put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

DosTime DosTimeFromUnix(std::int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        return {};
    }
    if (local.tm_year > 207) {
        return {static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29),
                static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31)};
    }
    DosTime result;
    result.time =
        static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    result.date =
        static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return result;
}

ZipWriter::ZipWriter(OutputFile& out, std::string bookName, int compressionLevel)
    : out_(out), bookName_(std::move(bookName)), compressor_(libdeflate_alloc_compressor(compressionLevel)) {
    if (compressor_ == nullptr) {
        throw ToolError("cannot start the deflate compressor: out of memory");
    }
}

ZipWriter::~ZipWriter() {
    libdeflate_free_compressor(compressor_);
}

void ZipWriter::CheckFits(std::uint64_t moreBytes) const {
    if (out_.Size() + directoryBytes_ + moreBytes + EndRecordSize > MaxOffset) {
        throw ToolError(bookName_ + " would exceed the ZIP format's limit of 4 GB");
    }
}

void ZipWriter::AddFile(const std::string& name, std::string_view data, DosTime time, std::uint32_t unixMode,
                        bool asBookStart) {
    if (data.size() > MaxOffset) {
        throw ToolError(name + " is larger than the ZIP format's limit of 4 GB (" + bookName_ + ")");
    }
    CentralEntry entry{};
    entry.name = name;
    entry.time = time;
    entry.crc = libdeflate_crc32(0, data.data(), data.size());
    entry.uncompressedSize = static_cast<std::uint32_t>(data.size());
    entry.externalAttributes = (S_IFREG | (unixMode & 07777)) << 16;

    // Compress into a buffer no larger than the data itself: when the stream does not fit, storing is
    // smaller and libdeflate says so by returning 0. The book's start is deflated whatever it costs.
    const std::size_t room =
        asBookStart ? libdeflate_deflate_compress_bound(compressor_, data.size()) : data.size();
    compressed_.resize(room);
    const std::size_t packed = room == 0 ? 0
                                         : libdeflate_deflate_compress(compressor_, data.data(), data.size(),
                                                                       compressed_.data(), room);
    if (packed == 0 && !asBookStart) {
        entry.method = MethodStored;
        entry.flags = 0;
        entry.compressedSize = entry.uncompressedSize;
        WriteEntry(std::move(entry), data);
        return;
    }
    entry.method = MethodDeflated;
    entry.flags = FlagsDeflatedMaximum;
    entry.compressedSize = static_cast<std::uint32_t>(packed);
    WriteEntry(std::move(entry), std::string_view(compressed_.data(), packed));
}

void ZipWriter::AddFolder(const std::string& name, DosTime time, std::uint32_t unixMode) {
    CentralEntry entry{};
    entry.name = name;
    entry.time = time;
    entry.method = MethodStored;
    // The MS-DOS directory bit in the low byte, the Unix mode in the high half.
    entry.externalAttributes = ((S_IFDIR | (unixMode & 07777)) << 16) | 0x10;
    WriteEntry(std::move(entry), {});
}

// The local header and the central directory record carry the same run of fields, from the
// version needed to extract through the name's length.
void ZipWriter::PutSharedHeaderFields(std::string& out, const CentralEntry& entry) {
    Put16(out, VersionNeeded);
    Put16(out, entry.flags);
    Put16(out, entry.method);
    Put16(out, entry.time.time);
    Put16(out, entry.time.date);
    Put32(out, entry.crc);
    Put32(out, entry.compressedSize);
    Put32(out, entry.uncompressedSize);
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
}

void ZipWriter::WriteEntry(CentralEntry entry, std::string_view payload) {
    if (entries_.size() >= MaxEntries) {
        throw ToolError(bookName_ + " would hold more than the ZIP format's limit of 65535 entries");
    }
    if (entry.name.size() > 0xFFFF) {
        throw ToolError("name too long for a ZIP archive: " + entry.name);
    }
    // The entry's own bytes, every central record and the end record must all stay within 32-bit
    // offsets, so the limit is known before a byte of the entry is written.
    CheckFits(LocalHeaderSize + entry.name.size() + payload.size() + CentralHeaderSize + entry.name.size());
    entry.localHeaderOffset = static_cast<std::uint32_t>(out_.Size());

    std::string header;
    header.reserve(LocalHeaderSize + entry.name.size());
    Put32(header, LocalHeaderSignature);
    PutSharedHeaderFields(header, entry);
    Put16(header, 0); // no extra field
    header += entry.name;
    out_.Write(header);
    out_.Write(payload);
    directoryBytes_ += CentralHeaderSize + entry.name.size();
    entries_.push_back(std::move(entry));
}

void ZipWriter::Finish() {
    const std::uint64_t directorySize = directoryBytes_;
    CheckFits(0);
    const auto directoryOffset = static_cast<std::uint32_t>(out_.Size());

    std::string directory;
    directory.reserve(static_cast<std::size_t>(directorySize) + EndRecordSize);
    for (const auto& entry : entries_) {
        Put32(directory, CentralHeaderSignature);
        Put16(directory, VersionMadeBy);
        PutSharedHeaderFields(directory, entry);
        Put16(directory, 0); // extra field length
        Put16(directory, 0); // comment length
        Put16(directory, 0); // disk number
        Put16(directory, 0); // internal attributes
        Put32(directory, entry.externalAttributes);
        Put32(directory, entry.localHeaderOffset);
        directory += entry.name;
    }
    Put32(directory, EndRecordSignature);
    Put16(directory, 0); // this disk
    Put16(directory, 0); // disk with the central directory
    Put16(directory, static_cast<std::uint32_t>(entries_.size()));
    Put16(directory, static_cast<std::uint32_t>(entries_.size()));
    Put32(directory, static_cast<std::uint32_t>(directorySize));
    Put32(directory, directoryOffset);
    Put16(directory, 0); // no archive comment
    out_.Write(directory);
}

} // namespace vellumark::book
