#include "archive/archive_walk.h"

#include <vector>

namespace vellumark::archive {

std::optional<WalkedEntry> ArchiveWalk::Next() {
    if (stop_ != WalkStop::Running) {
        return std::nullopt;
    }
    if (lastEntry_) {
        return End(WalkStop::NextOutOfRange);
    }
    const std::uint64_t at = next_;
    std::uint8_t raw[kLocalHeaderSize] = {};
    const std::size_t got = reader_.ReadAt(at, raw, sizeof raw);
    // A read that yields less than the signature leaves it zero, which is never accepted.
    const LocalHeader header = ParseLocalHeader(raw);
    if (got == 0) {
        return End(WalkStop::EndOfFile);
    }
    if (got < 4 || !IsAcceptedHeaderSignature(header.signature)) {
        return End(WalkStop::NoHeader);
    }
    if (got < kLocalHeaderSize) {
        return End(WalkStop::CutHeader);
    }
    std::vector<std::uint8_t> nameBytes(header.nameLength);
    if (reader_.ReadAt(at + kLocalHeaderSize, nameBytes.data(), nameBytes.size()) < nameBytes.size()) {
        return End(WalkStop::CutHeader);
    }
    WalkedEntry entry;
    entry.header = header;
    entry.name = EntryNameFromBytes(nameBytes.data(), nameBytes.size());
    if (entry.name.empty()) {
        return End(WalkStop::EmptyName);
    }
    entry.headerOffset = at;
    entry.dataOffset = at + kLocalHeaderSize + header.nameLength + header.extraLength;
    entry.dataEnd = entry.dataOffset + header.compressedSize;
    entry.nameTooLong = header.nameLength > kMaxEntryNameLength;
    next_ = entry.dataEnd;
    lastEntry_ = next_ > reader_.Size();
    return entry;
}

} // namespace vellumark::archive
