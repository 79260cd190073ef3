#include "archive/inflate/inflate_huffman.h"

#include <array>

namespace vellumark::archive::inflate_detail {

namespace {

std::uint32_t ReverseBits(std::uint32_t code, unsigned length) {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = reversed << 1 | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// Stores `e` in every slot of a table of 2^width slots whose low `length` bits are `pattern`.
void FillReplicated(std::uint32_t* table, unsigned width, std::uint32_t pattern, unsigned length,
                    std::uint32_t e) {
    for (std::uint32_t slot = pattern; slot < (1u << width); slot += 1u << length) {
        table[slot] = e;
    }
}

} // namespace

CodeSet BuildDecodeTable(std::span<const std::uint8_t> lengths, const std::uint32_t* symbolEntries,
                         unsigned rootBits, DecodeTable& table) {
    table.rootBits = rootBits;
    table.slots.assign(std::size_t{1} << rootBits, entry::kInvalidSlot);

    std::array<unsigned, kMaxCodeLength + 1> count{};
    for (std::uint8_t length : lengths) {
        ++count[length];
    }
    count[0] = 0;
    unsigned longest = kMaxCodeLength;
    while (longest > 0 && count[longest] == 0) {
        --longest;
    }
    if (longest == 0) {
        return CodeSet::Complete;
    }

    // Kraft's inequality, one length at a time: `left` is how many codes of the current length
    // are still free.
    int left = 1;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        left = left * 2 - static_cast<int>(count[length]);
        if (left < 0) {
            return CodeSet::OverSubscribed;
        }
    }
    const CodeSet status = (left > 0 && longest != 1) ? CodeSet::Incomplete : CodeSet::Complete;

    // Symbols in canonical order: by code length, then by symbol (RFC 1951, 3.2.2).
    std::array<unsigned, kMaxCodeLength + 2> offset{};
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        offset[length + 1] = offset[length] + count[length];
    }
    const unsigned codes = offset[kMaxCodeLength + 1];
    std::array<std::uint16_t, kMaxSymbolCount> sorted{};
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) {
            sorted[offset[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        }
    }

    // Each length's first code (RFC 1951, 3.2.2 step 2). Codes are stored most significant bit
    // first but read least significant first, so the tables are indexed by the reversed code.
    std::array<std::uint32_t, kMaxCodeLength + 1> nextCode{};
    std::uint32_t code = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        code = (code + count[length - 1]) << 1;
        nextCode[length] = code;
    }
    std::array<std::uint16_t, kMaxSymbolCount> reversed{};
    for (unsigned i = 0; i < codes; ++i) {
        const unsigned length = lengths[sorted[i]];
        reversed[i] = static_cast<std::uint16_t>(ReverseBits(nextCode[length]++, length));
    }

    const std::uint32_t rootMask = (1u << rootBits) - 1;
    for (unsigned i = 0; i < codes;) {
        const unsigned length = lengths[sorted[i]];
        if (length <= rootBits) {
            FillReplicated(table.slots.data(), rootBits, reversed[i], length,
                           entry::WithCode(symbolEntries[sorted[i]], length));
            ++i;
            continue;
        }
        // Longer codes that share their first rootBits bits are neighbours in canonical order;
        // they get one subtable, as wide as the longest of them needs.
        const std::uint32_t prefix = reversed[i] & rootMask;
        unsigned groupEnd = i;
        while (groupEnd < codes && (reversed[groupEnd] & rootMask) == prefix) {
            ++groupEnd;
        }
        const unsigned width = lengths[sorted[groupEnd - 1]] - rootBits;
        const std::size_t start = table.slots.size();
        table.slots.resize(start + (std::size_t{1} << width), entry::kInvalidSlot);
        table.slots[prefix] = entry::Link(static_cast<std::uint32_t>(start), width, rootBits);
        for (; i < groupEnd; ++i) {
            const unsigned rest = lengths[sorted[i]] - rootBits;
            FillReplicated(table.slots.data() + start, width, reversed[i] >> rootBits, rest,
                           entry::WithCode(symbolEntries[sorted[i]], rest));
        }
    }
    return status;
}

} // namespace vellumark::archive::inflate_detail
