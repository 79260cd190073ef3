/*
 * Opens regular files and reads them through one buffer that pread refills at the requested
 * offset. View hands out a window into that buffer, ReadAt copies across as many windows as it
 * needs, and EntryDataInput confines ReadAt to one entry's byte range for the decoder.
 */
#include "archive/source_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellumark::archive {

namespace {

constexpr std::size_t kMinimumCapacity = 4096;

} // namespace

support::UniqueFd OpenRegularFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO or device, which the fstat check then turns
    // away.
    support::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    return fd;
}

// For a 10000-byte file with the default capacity, the buffer gets min(1048576, 14096) = 14096
// bytes, and never fewer than 4096.
SourceReader::SourceReader(int fd, std::size_t capacity) : fd_(fd) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    // A little room beyond the size lets a file that grows still be read to its end.
    capacity_ = static_cast<std::size_t>(std::max<std::uint64_t>(
        kMinimumCapacity, std::min<std::uint64_t>(capacity, size_ + kMinimumCapacity)));
    buffer_.reset(new std::uint8_t[capacity_]);
}

void SourceReader::Refill(std::uint64_t offset) {
    bufferStart_ = offset;
    bufferLength_ = 0;
    // filled_ records that a read was tried, so View may take a short buffer as the file's end.
    filled_ = true;
    if (onRefill_) {
        onRefill_(offset);
    }
    // Offsets beyond what off_t holds cannot be read; they behave like the end of the file.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) - capacity_) {
        return;
    }
    while (bufferLength_ < capacity_) {
        const ssize_t got = ::pread(fd_, buffer_.get() + bufferLength_, capacity_ - bufferLength_,
                                    static_cast<off_t>(offset + bufferLength_));
        // A read interrupted by a signal is retried. Zero or any other error ends the fill with
        // what was read so far.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bufferLength_ += static_cast<std::size_t>(got);
    }
}

std::span<const std::uint8_t> SourceReader::View(std::uint64_t offset, std::size_t want) {
    want = std::min(want, capacity_);
    // With a full 1 MiB buffer at 0, View(1048566, 100) finds only 10 bytes left and refills at
    // 1048566. A 500-byte buffer returns those 10 bytes at 490 without reading again.
    const bool inside = offset >= bufferStart_ && offset - bufferStart_ <= bufferLength_;
    if (!inside || bufferLength_ - (offset - bufferStart_) < want) {
        // A short buffer that already reaches the end of the file holds all there is.
        const bool atEnd = inside && filled_ && bufferLength_ < capacity_;
        if (!atEnd) {
            Refill(offset);
        }
    }
    const std::size_t skip = static_cast<std::size_t>(offset - bufferStart_);
    if (offset < bufferStart_ || skip > bufferLength_) {
        return {};
    }
    return {buffer_.get() + skip, std::min(want, bufferLength_ - skip)};
}

std::size_t SourceReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t copied = 0;
    // The loop stops at the first empty view, so a short count means the file ended or could not
    // be read.
    while (copied < n) {
        const auto piece = View(offset + copied, n - copied);
        if (piece.empty()) {
            break;
        }
        std::memcpy(out + copied, piece.data(), piece.size());
        copied += piece.size();
    }
    return copied;
}

std::size_t EntryDataInput::Read(std::uint8_t* buf, std::size_t n) {
    if (position_ >= end_ || n == 0) {
        return 0;
    }
    // Clamping to the entry's end keeps a read from running into the next header.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - position_));
    const std::size_t got = reader_.ReadAt(position_, buf, want);
    position_ += got;
    return got;
}

} // namespace vellumark::archive
