/*
 * Walks an archive's local headers in order. Each ArchiveWalk::Next call reads a fixed header and
 * its name at the current position, then moves past the entry's data, and records why the walk
 * ended. DescribeWalkEnd turns that stop and its offset into a sentence for the reader, or into
 * nothing when the walk reached the central directory.
 */
#include "archive/archive_walk.h"

#include "support/windows_text.h"

#include <vector>

namespace vellumark::archive {

std::optional<WalkedEntry> ArchiveWalk::Next() {
    // Once ended, every further call returns nothing and keeps the first reason.
    if (stop_ != WalkStop::Running) {
        return std::nullopt;
    }
    // The previous entry's data reached past the end of the file, so no header can follow it.
    if (lastEntry_) {
        return End(WalkStop::NextOutOfRange);
    }
    const std::uint64_t at = next_;
    std::uint8_t raw[kLocalHeaderSize] = {};
    const std::size_t got = reader_.ReadAt(at, raw, sizeof raw);
    // A read that yields less than the signature leaves it zero, which is never accepted.
    const LocalHeader header = ParseLocalHeader(raw);
    // Nothing at all was read: the file ends exactly where the next header should start.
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
    if ((header.flags & kFlagUtf8Name) == 0) {
        // Written on Windows in its code page: the name goes on disk as UTF-8, the form in which
        // the web view resolves the pages' links to it.
        entry.name = support::TextFromWindows(entry.name);
    }
    if (entry.name.empty()) {
        return End(WalkStop::EmptyName);
    }
    entry.headerOffset = at;
    // For a 9-byte name and no extra field, the data starts 9 bytes after the fixed header.
    entry.dataOffset = at + kLocalHeaderSize + header.nameLength + header.extraLength;
    entry.dataEnd = entry.dataOffset + header.compressedSize;
    entry.nameTooLong = header.nameLength > kMaxEntryNameLength;
    next_ = entry.dataEnd;
    // An entry whose data overruns the file is still returned; the call after it ends the walk
    // with NextOutOfRange.
    lastEntry_ = next_ > reader_.Size();
    return entry;
}

} // namespace vellumark::archive

namespace vellumark::archive {

std::string DescribeWalkEnd(const ArchiveWalk& walk, SourceReader& reader, const std::string& lastName) {
    const std::string after = lastName.empty() ? "at the start of the archive" : "after entry " + lastName;
    const std::string at = "at byte " + std::to_string(walk.StopOffset()) + ", " + after;
    switch (walk.Stop()) {
    case WalkStop::Running:
        return "";
    case WalkStop::NoHeader: {
        std::uint8_t raw[4] = {};
        const std::size_t got = reader.ReadAt(walk.StopOffset(), raw, sizeof raw);
        // "PK" followed by 1,2 or 5,6 marks a central directory header or the end record, the
        // walk's usual end, which needs no report.
        const bool directory = got == 4 && raw[0] == 'P' && raw[1] == 'K' &&
                               ((raw[2] == 1 && raw[3] == 2) || (raw[2] == 5 && raw[3] == 6));
        if (directory) {
            return "";
        }
        return "neither an entry header nor the central directory " + at + ": the book is damaged";
    }
    case WalkStop::CutHeader:
        return "the entry header " + at + " is cut short by the end of the file: the book is truncated";
    case WalkStop::EmptyName:
        return "the entry header " + at + " has an empty name: the book is damaged";
    case WalkStop::EndOfFile:
        return "the archive ends " + after + " without its central directory: the book is truncated";
    case WalkStop::NextOutOfRange:
        return "entry " + lastName + " is cut short by the end of the file: the book is truncated";
    }
    return "";
}

} // namespace vellumark::archive
