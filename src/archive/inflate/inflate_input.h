#pragma once

#include "archive/inflate/inflate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace vellumark::archive::inflate_detail {

// Raised for anything that makes a stream undecodable; InflateEntry turns it into DataError.
// Every check for bad data ends here, so the decoding code never carries error codes around.
struct BadData : std::runtime_error {
    BadData() : std::runtime_error("damaged deflate stream") {}
};

[[noreturn]] void FailBadData();

// The entry's compressed bytes, pulled from the source in large pieces. The decoder never asks
// the source for more than the entry's compressed size, so the next entry's header stays where
// the extraction expects it.
class EntryInput {
public:
    // Bytes read from the source at most per call.
    static constexpr std::size_t kReadPiece = 64 * 1024;
    // Unread bytes the fast decoding loop needs in hand when it checks the input: it refills at
    // most three times before it checks again (once on entry, twice in a step), and each word
    // refill reads 8 bytes and moves on by at most 7.
    static constexpr std::size_t kFastMargin = 3 * 8;

    EntryInput(CompressedInput& source, std::uint32_t compressedSize);

    // First unread byte and the end of the bytes in hand.
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;

    std::size_t Available() const { return static_cast<std::size_t>(end - next); }

    // Reads more from the source when fewer than kFastMargin bytes are in hand and the entry has
    // more. Moves the unread bytes to the front first. Result: whether any bytes are in hand.
    bool TopUp();

    // Counts one byte taken past the entry's data (the decoder then reads one-bits). A valid
    // stream never takes more than the bit buffer holds, 8 bytes; a stream that goes on past that
    // never reaches its final block, and would otherwise write one-bit garbage without end.
    void TakePastEnd() {
        if (++pastEnd_ > 8) {
            FailBadData();
        }
    }

private:
    CompressedInput& source_;
    std::uint32_t sourceLeft_;
    unsigned pastEnd_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

} // namespace vellumark::archive::inflate_detail
