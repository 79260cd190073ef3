/*
 * Writes extracted entries to a descriptor, folding their bytes into the CRC-32 when asked.
 * CopyStoredEntry moves a stored entry through that output piece by piece and turns its exceptions
 * into StoredCopy values.
 */
#include "archive/entry_output.h"

#include "archive/crc32.h"
#include "support/fd_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vellumark::archive {

void EntryOutput::Write(const std::uint8_t* data, std::size_t n) {
    // The stop check comes before the CRC update and the write, so a stopped write changes
    // neither.
    if (stopRequested_ && stopRequested_()) {
        throw DecodingStopped();
    }
    if (computeCrc_) {
        crc_ = Crc32Update(crc_, data, n);
    }
    const int error = support::WriteAll(fd_, std::string_view(reinterpret_cast<const char*>(data), n));
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "writing an extracted file");
    }
}

StoredCopy CopyStoredEntry(SourceReader& reader, std::uint64_t start, std::uint64_t end, EntryOutput& out,
                           const std::function<void(std::size_t)>& copied) {
    for (std::uint64_t at = start; at < end;) {
        // With 40000 bytes left, the first view asks for 32768 and the next for 7232.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kStoredChunk));
        const auto piece = reader.View(at, want);
        // Bytes written so far stay, so the file ends up shorter.
        if (piece.empty()) {
            return StoredCopy::ShortData;
        }
        try {
            out.Write(piece.data(), piece.size());
        } catch (const DecodingStopped&) {
            return StoredCopy::Stopped;
        } catch (const std::system_error&) {
            return StoredCopy::OutputError;
        }
        if (copied) {
            copied(piece.size());
        }
        // Moves on by what the view returned, not by what was asked.
        at += piece.size();
    }
    return StoredCopy::Complete;
}

} // namespace vellumark::archive
