#include "archive/inflate/inflate_huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vellumark::archive::inflate_detail {

namespace {

// The bit-reversed form of the code after `reversed` among codes of `length` bits. Codes are
// stored most significant bit first but read least significant first, so tables are indexed by
// reversed codes; adding 1 to a code sets its lowest 0 bit and clears the bits below it, which in
// the reversed form is the highest 0 bit below `length` and the bits above it. Moving on to
// longer codes appends 0 bits to the code, which leaves the reversed form as it is.
std::uint32_t NextReversed(std::uint32_t reversed, unsigned length) {
    const std::uint32_t lastFree = std::bit_floor(reversed ^ ((1u << length) - 1));
    // After the very last code of a complete code there is no next one; lastFree is 0 then, and
    // the result is never used.
    return (reversed & (lastFree - 1)) | lastFree;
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
        table.slots.assign(std::size_t{1} << rootBits, entry::kInvalidSlot);
        return CodeSet::Complete;
    }
    unsigned shortest = 1;
    while (count[shortest] == 0) {
        ++shortest;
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

    // Codes no longer than the root, shortest first, go into a table that starts as wide as the
    // shortest code and doubles with each longer length: the doubling copies the slots filled so
    // far, which is exactly the replication a shorter code needs in a wider table, and slots no
    // code reaches stay invalid as they started.
    table.slots.resize(std::size_t{1} << rootBits);
    std::uint32_t* const root = table.slots.data();
    unsigned width = std::min(shortest, rootBits);
    std::fill_n(root, std::size_t{1} << width, entry::kInvalidSlot);
    unsigned i = 0;
    std::uint32_t reversed = 0;
    for (unsigned length = shortest; length <= rootBits; ++length) {
        if (length > width) {
            std::memcpy(root + (std::size_t{1} << width), root, (std::size_t{1} << width) * sizeof *root);
            width = length;
        }
        for (unsigned n = count[length]; n > 0; --n, ++i) {
            root[reversed] = entry::WithCode(symbolEntries[sorted[i]], length);
            reversed = NextReversed(reversed, length);
        }
    }
    if (i == codes) {
        return status;
    }

    // Longer codes that share their first rootBits bits are neighbours in canonical order; they
    // get one subtable, as wide as the longest of them needs.
    std::array<std::uint16_t, kMaxSymbolCount> longReversed{};
    for (unsigned j = i; j < codes; ++j) {
        longReversed[j] = static_cast<std::uint16_t>(reversed);
        reversed = NextReversed(reversed, lengths[sorted[j]]);
    }
    const std::uint32_t rootMask = (1u << rootBits) - 1;
    while (i < codes) {
        const std::uint32_t prefix = longReversed[i] & rootMask;
        unsigned groupEnd = i;
        while (groupEnd < codes && (longReversed[groupEnd] & rootMask) == prefix) {
            ++groupEnd;
        }
        const unsigned subtableWidth = lengths[sorted[groupEnd - 1]] - rootBits;
        const std::size_t start = table.slots.size();
        table.slots.resize(start + (std::size_t{1} << subtableWidth), entry::kInvalidSlot);
        table.slots[prefix] = entry::Link(static_cast<std::uint32_t>(start), subtableWidth, rootBits);
        for (; i < groupEnd; ++i) {
            const unsigned rest = lengths[sorted[i]] - rootBits;
            FillReplicated(table.slots.data() + start, subtableWidth, longReversed[i] >> rootBits, rest,
                           entry::WithCode(symbolEntries[sorted[i]], rest));
        }
    }
    return status;
}

} // namespace vellumark::archive::inflate_detail
