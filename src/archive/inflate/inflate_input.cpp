/*
 * Feeds a deflate entry's compressed bytes to the decoder from one fixed buffer of kReadPiece plus
 * kFastMargin bytes. It refills from the source only when fewer than kFastMargin unread bytes
 * remain, and it never asks for more than the entry's compressed size.
 */
#include "archive/inflate/inflate_input.h"

#include <algorithm>
#include <cstring>

namespace vellumark::archive::inflate_detail {

void FailBadData() {
    throw BadData();
}

EntryInput::EntryInput(CompressedInput& source, std::uint32_t compressedSize)
    : source_(source), sourceLeft_(compressedSize), buffer_(new std::uint8_t[kReadPiece + kFastMargin]) {
    next = buffer_.get();
    end = buffer_.get();
}

bool EntryInput::TopUp() {
    const std::size_t kept = Available();
    // Refilling only below the margin keeps the memmoves rare. Once the entry is exhausted, the
    // leftover bytes are all there is.
    if (kept >= kFastMargin || sourceLeft_ == 0) {
        return kept > 0;
    }
    std::memmove(buffer_.get(), next, kept);
    next = buffer_.get();
    end = buffer_.get() + kept;
    const std::size_t wanted = std::min<std::size_t>(kReadPiece, sourceLeft_);
    const std::size_t got = source_.Read(buffer_.get() + kept, wanted);
    if (got == 0) {
        // A source that yields nothing has no more to give: the entry's data ends here.
        sourceLeft_ = 0;
    } else {
        const std::size_t taken = std::min(got, wanted);
        sourceLeft_ -= static_cast<std::uint32_t>(taken);
        end += taken;
    }
    return Available() > 0;
}

} // namespace vellumark::archive::inflate_detail
