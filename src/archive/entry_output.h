#pragma once

#include "archive/inflate/inflate.h"
#include "archive/source_reader.h"

#include <cstdint>
#include <functional>

namespace vellumark::archive {

// An entry's output file: bytes go straight to the descriptor, and through the CRC-32 only when the
// caller wants it checked. Does not own the descriptor.
class EntryOutput : public DecodedOutput {
public:
    // `stopRequested` (when set; it must outlive the output) is asked before every write.
    EntryOutput(int fd, bool computeCrc, const std::function<bool()>& stopRequested)
        : fd_(fd), computeCrc_(computeCrc), stopRequested_(stopRequested) {}

    // Throws std::system_error naming the failure when the bytes cannot all be written, and
    // DecodingStopped, writing nothing, once a stop is requested.
    void Write(const std::uint8_t* data, std::size_t n) override;

    std::uint32_t Crc() const { return crc_; }

private:
    int fd_;
    bool computeCrc_;
    const std::function<bool()>& stopRequested_;
    std::uint32_t crc_ = 0;
};

// Stored entries move in pieces of at most this many bytes.
constexpr std::size_t kStoredChunk = 32768;

enum class StoredCopy { Complete, ShortData, OutputError, Stopped };

// Copies the stored bytes [start, end) of the source to out, telling `copied` (when set) the size of
// each piece written. Data that the end of the file cuts short gives a shorter file (ShortData); a
// stop requested of `out` ends the copy (Stopped).
StoredCopy CopyStoredEntry(SourceReader& reader, std::uint64_t start, std::uint64_t end, EntryOutput& out,
                           const std::function<void(std::size_t)>& copied = {});

} // namespace vellumark::archive
