#pragma once

#include <cstdint>
#include <cstring>

namespace vellumark::archive::inflate_detail {

// How far past a match's end CopyMatch may write: whole chunks are moved before any test,
// because most matches are short and a test per byte costs more than the bytes.
inline constexpr std::uint32_t kCopyOverrun = 45;

namespace match_detail {

inline void Copy8(std::uint8_t* to, const std::uint8_t* from) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
}

inline void Copy16(std::uint8_t* to, const std::uint8_t* from) {
    std::uint8_t chunk[16];
    std::memcpy(chunk, from, sizeof chunk);
    std::memcpy(to, chunk, sizeof chunk);
}

// A repeat of the `distance` bytes at `from`, just before `to`, 2 <= distance < 8: the pattern is built in a
// word from those bytes alone (nothing at or after `to` is read, so no byte not yet decoded
// ever enters the output), and stored a whole number of periods at a time.
inline void CopyShortPeriod(std::uint8_t* to, const std::uint8_t* from, std::uint32_t distance,
                            std::uint8_t* end) {
    std::uint64_t pattern = 0;
    for (std::uint32_t i = 0; i < distance; ++i) {
        pattern |= std::uint64_t{from[i]} << (8 * i);
    }
    for (std::uint32_t filled = distance; filled < 8; filled *= 2) {
        pattern |= pattern << (8 * filled);
    }
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    pattern = __builtin_bswap64(pattern);
#endif
    const std::uint32_t step = 8 / distance * distance;
    do {
        std::memcpy(to, &pattern, sizeof pattern);
        to += step;
    } while (to < end);
}

} // namespace match_detail

// Copies `length` (>= 3) bytes from `distance` (>= 1) bytes back, front to back, so an overlapping
// copy repeats the latest bytes (RFC 1951, 3.2.3). The source is read only where it is already
// decoded: where it stays 16 bytes behind, 16 bytes at a time, the first three chunks without a
// test; 8 bytes where it stays 8 behind; a run of one byte as whole words of it; a period of 2
// to 7 bytes as a word of the pattern. May write up to kCopyOverrun bytes past the end.
inline std::uint8_t* CopyMatch(std::uint8_t* to, std::uint32_t distance, std::uint32_t length) {
    using namespace match_detail;
    const std::uint8_t* from = to - distance;
    std::uint8_t* const end = to + length;
    if (distance >= 16) {
        Copy16(to, from);
        Copy16(to + 16, from + 16);
        Copy16(to + 32, from + 32);
        to += 48;
        from += 48;
        while (to < end) {
            Copy16(to, from);
            to += 16;
            from += 16;
        }
    } else if (distance >= 8) {
        do {
            Copy8(to, from);
            to += 8;
            from += 8;
        } while (to < end);
    } else if (distance == 1) {
        const std::uint64_t word = from[0] * std::uint64_t{0x0101010101010101};
        do {
            std::memcpy(to, &word, 8);
            std::memcpy(to + 8, &word, 8);
            to += 16;
        } while (to < end);
    } else {
        CopyShortPeriod(to, from, distance, end);
    }
    return end;
}

} // namespace vellumark::archive::inflate_detail
