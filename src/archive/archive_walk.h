#pragma once

#include "archive/local_header.h"
#include "archive/source_reader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vellumark::archive {

// One accepted local header, as the walk meets it.
struct WalkedEntry {
    LocalHeader header;
    std::string name; // cut at a zero byte, in UTF-8 unless it is not (see Next); never empty
    std::uint64_t headerOffset = 0;
    std::uint64_t dataOffset = 0; // after the name and the extra field
    std::uint64_t dataEnd = 0;    // dataOffset + compressed size (may lie past the end of the file)
    bool nameTooLong = false;     // longer than kMaxEntryNameLength: not to be extracted
};

enum class WalkStop {
    Running,
    NoHeader,       // the bytes at the next position are not a local header (the central directory)
    CutHeader,      // an accepted signature whose header or name the end of the file cuts short
    EmptyName,      // an accepted header with an empty name
    NextOutOfRange, // the next header would lie past the end of the file
    EndOfFile,      // the file ends where the next header or the central directory should begin
};

// Walks the local headers of an archive from its start. Damaged books must never make it loop or
// step back into data it has passed: each next position lies after the current header (sizes are
// unsigned) and within the file, or the walk ends.
class ArchiveWalk {
public:
    ArchiveWalk(SourceReader& reader, std::uint64_t start) : reader_(reader), next_(start) {}

    // The next entry, or nothing once the walk has ended (then Stop() tells why).
    std::optional<WalkedEntry> Next();
    WalkStop Stop() const { return stop_; }
    // Where the walk looked for the header it did not accept (or past the entry cut short).
    std::uint64_t StopOffset() const { return next_; }

private:
    std::optional<WalkedEntry> End(WalkStop why) {
        stop_ = why;
        return std::nullopt;
    }

    SourceReader& reader_;
    std::uint64_t next_;
    WalkStop stop_ = WalkStop::Running;
    bool lastEntry_ = false;
};

// Empty when an ended walk stopped at the central directory or the end record of the archive;
// otherwise a sentence saying where it broke off, naming `lastName`, the last entry it met.
std::string DescribeWalkEnd(const ArchiveWalk& walk, SourceReader& reader, const std::string& lastName);

} // namespace vellumark::archive
