#pragma once

#include "archive/inflate/inflate_huffman.h"

#include <array>
#include <cstdint>

// What each symbol of deflate's three alphabets means (RFC 1951, 3.2.5 and 3.2.7), as decode
// table entries without their code bits.
namespace vellumark::archive::inflate_detail {

inline constexpr unsigned kLiteralLengthSymbolCount = kMaxSymbolCount;
inline constexpr unsigned kDistanceSymbolCount = 32;
inline constexpr unsigned kCodeLengthSymbolCount = 19;

// Root table widths: most literal/length codes are decoded by one lookup, distance codes are
// fewer and shorter. Wider roots cost more to fill per block than they save.
inline constexpr unsigned kLiteralLengthRootBits = 11;
inline constexpr unsigned kDistanceRootBits = 8;
inline constexpr unsigned kCodeLengthRootBits = 7; // code-length codes are at most 7 bits

// Every table's room, reserved once per stream so that no block has to allocate. A code-length
// code is never longer than its root, so its table has no subtables.
inline constexpr std::size_t kLiteralLengthTableSlots =
    MostTableSlots(kLiteralLengthRootBits, kLiteralLengthSymbolCount);
inline constexpr std::size_t kDistanceTableSlots = MostTableSlots(kDistanceRootBits, kDistanceSymbolCount);
inline constexpr std::size_t kCodeLengthTableSlots = std::size_t{1} << kCodeLengthRootBits;

// 0-255 literal bytes, 256 end of block, 257-285 lengths, 286 and 287 invalid (they may have
// codes in a fixed or dynamic block but never appear in valid data).
inline constexpr std::array<std::uint32_t, kLiteralLengthSymbolCount> kLiteralLengthSymbols = [] {
    constexpr std::uint16_t kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<std::uint32_t, kLiteralLengthSymbolCount> symbols{};
    for (std::uint32_t s = 0; s < 256; ++s) {
        symbols[s] = entry::Literal(s);
    }
    symbols[256] = entry::EndOfBlock();
    for (unsigned i = 0; i < 29; ++i) {
        symbols[257 + i] = entry::BaseAndExtra(kBase[i], kExtra[i]);
    }
    symbols[286] = entry::kInvalid;
    symbols[287] = entry::kInvalid;
    return symbols;
}();

// 0-29 distances, 30 and 31 invalid.
inline constexpr std::array<std::uint32_t, kDistanceSymbolCount> kDistanceSymbols = [] {
    constexpr std::uint16_t kBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    std::array<std::uint32_t, kDistanceSymbolCount> symbols{};
    for (unsigned i = 0; i < 30; ++i) {
        const unsigned extra = i < 4 ? 0 : i / 2 - 1;
        symbols[i] = entry::BaseAndExtra(kBase[i], extra);
    }
    symbols[30] = entry::kInvalid;
    symbols[31] = entry::kInvalid;
    return symbols;
}();

// 0-15 a code length, 16 repeat the previous length, 17 and 18 runs of zeros.
inline constexpr std::array<std::uint32_t, kCodeLengthSymbolCount> kCodeLengthSymbols = [] {
    std::array<std::uint32_t, kCodeLengthSymbolCount> symbols{};
    for (std::uint32_t s = 0; s < kCodeLengthSymbolCount; ++s) {
        symbols[s] = entry::Literal(s);
    }
    return symbols;
}();

// The order in which a dynamic block stores the code-length code's lengths.
inline constexpr std::array<std::uint8_t, kCodeLengthSymbolCount> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

} // namespace vellumark::archive::inflate_detail
