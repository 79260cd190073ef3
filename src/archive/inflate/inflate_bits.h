#pragma once

#include "archive/inflate/inflate_input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellumark::archive::inflate_detail {

// The bit buffer. Deflate packs its bits least significant first (RFC 1951, 3.1.1), so the next
// bit of the stream is always bit 0 of `bits`. What every function below and the fast decoding
// loop keep true:
//  - `count` bits are held, 0 <= count <= 63;
//  - bits at positions `count` and up are either 0 or the bits of the very bytes that start at
//    EntryInput::next (a word refill loads 8 bytes but counts only the whole bytes that fit), so
//    OR-ing the next input byte in at position `count` never disturbs them;
//  - a refill leaves count >= 56: room for a length code with its extra bits and a distance code
//    with its extra bits (15 + 5 + 15 + 13 = 48 bits), or for three literals (3 x 15 = 45 bits),
//    without looking at the input again.
struct BitBuffer {
    std::uint64_t bits = 0;
    unsigned count = 0;

    static constexpr unsigned kRefilledAtLeast = 56;

    std::uint32_t Peek(unsigned n) const {
        return static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << n) - 1));
    }
    void Drop(unsigned n) {
        bits >>= n;
        count -= n;
    }
    std::uint32_t Take(unsigned n) {
        const std::uint32_t value = Peek(n);
        Drop(n);
        return value;
    }
};

inline std::uint64_t LoadLittleEndian64(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Whether a word refill at `next` has the 8 bytes it loads in hand before `end`. The fast loop's
// input margin (EntryInput::kFastMargin) guarantees it; the loop asserts it at every refill.
inline bool WordInHand(const std::uint8_t* next, const std::uint8_t* end) {
    return end - next >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t));
}

// Refills from a whole word. Needs 8 readable bytes at `next`; takes (63 - count) / 8 of them,
// which brings count to 56 + (count mod 8).
inline void RefillFromWord(BitBuffer& b, const std::uint8_t*& next) {
    b.bits |= LoadLittleEndian64(next) << b.count;
    next += (63 - b.count) >> 3;
    b.count |= 56;
}

// Refills one byte at a time, reading more of the entry when the bytes in hand run out. Past the
// entry's data the stream reads as one-bits: a valid stream's last table lookup may look at more
// bits than its last code holds, and those bits are never used.
inline void RefillCarefully(BitBuffer& b, EntryInput& in) {
    while (b.count < BitBuffer::kRefilledAtLeast) {
        std::uint64_t byte;
        if (in.next != in.end || in.TopUp()) {
            byte = *in.next++;
        } else {
            in.TakePastEnd();
            byte = 0xFF;
        }
        b.bits |= byte << b.count;
        b.count += 8;
    }
}

// Takes n bits (n <= 32) for the block and table headers, which are too rare to need speed.
inline std::uint32_t TakeBits(BitBuffer& b, EntryInput& in, unsigned n) {
    if (b.count < n) {
        RefillCarefully(b, in);
    }
    return b.Take(n);
}

} // namespace vellumark::archive::inflate_detail
