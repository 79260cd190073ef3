#pragma once

#include "archive/inflate/inflate.h"
#include "support/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vellumark::archive {

// Opens a regular file for reading; anything else (a folder, a pipe, a device that never ends)
// gives an invalid descriptor, as a file that cannot be read does. Never blocks on opening.
support::UniqueFd OpenRegularFile(const std::string& path);

// Reads a book through one large buffer filled by pread, so the header walk, the stored copy and
// the decoder all read the source in big sequential pieces while the memory used stays fixed,
// whatever the book's size. Does not own the descriptor.
class SourceReader {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    explicit SourceReader(int fd, std::size_t capacity = kDefaultCapacity);

    // The file's size when the reader was made.
    std::uint64_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }

    // Up to `want` bytes (at most Capacity()) starting at `offset`; fewer only at the end of the file
    // or when the file cannot be read. The view lasts until the next call.
    std::span<const std::uint8_t> View(std::uint64_t offset, std::size_t want);

    // Copies up to n bytes at offset into out; the count copied.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n);

    // Told the file offset each time the buffer is refilled (progress reports).
    void OnRefill(std::function<void(std::uint64_t offset)> observer) { onRefill_ = std::move(observer); }

private:
    void Refill(std::uint64_t offset);

    int fd_;
    std::uint64_t size_ = 0;
    // Never larger than the file needs: small files (pages searched one after the other) cost
    // little.
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    bool filled_ = false;
    std::function<void(std::uint64_t)> onRefill_;
};

// One entry's compressed bytes, [start, end) of the source, handed to the decoder. A region that
// runs past the end of the file simply yields fewer bytes.
class EntryDataInput : public CompressedInput {
public:
    EntryDataInput(SourceReader& reader, std::uint64_t start, std::uint64_t end)
        : reader_(reader), position_(start), end_(end) {}

    std::size_t Read(std::uint8_t* buf, std::size_t n) override;

private:
    SourceReader& reader_;
    std::uint64_t position_;
    std::uint64_t end_;
};

} // namespace vellumark::archive
