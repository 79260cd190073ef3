#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vellumark::archive::inflate_detail {

// One slot of a decode table, packed in 32 bits so the hot loop needs a single load:
//   bits  0-7   bits the entry consumes: the code's length (in a subtable, what is left of it
//               after the root bits) plus the extra bits that follow it, so a length or a
//               distance is resolved with its extra bits by one lookup; or the root width for a
//               link to a subtable
//   bits  8-11  the code's length again, which is where its extra bits start (lengths and
//               distances); or a link's subtable width
//   bits 12-15  kind: literal, end of block, link or invalid; none for a length or a distance
//   bits 16-31  literal byte or code-length symbol, base length or distance, or subtable start
// The alphabets' symbol entries hold the count of extra bits in bits 8-11 and leave bits 0-7
// empty; WithCode turns them into table entries when a table is built.
namespace entry {
inline constexpr std::uint32_t kLiteral = 1u << 12;
inline constexpr std::uint32_t kEndOfBlock = 1u << 13;
inline constexpr std::uint32_t kLink = 1u << 14;
inline constexpr std::uint32_t kInvalid = 1u << 15;
// Everything but a literal, a length or a distance: one test sends the rare kinds aside.
inline constexpr std::uint32_t kExceptional = kEndOfBlock | kLink | kInvalid;
// Slots no code reaches, and symbols that exist only to be rejected (286, 287; distances 30, 31).
inline constexpr std::uint32_t kInvalidSlot = kInvalid;

constexpr std::uint32_t Literal(std::uint32_t value) {
    return kLiteral | value << 16;
}
constexpr std::uint32_t EndOfBlock() {
    return kEndOfBlock;
}
constexpr std::uint32_t BaseAndExtra(std::uint32_t base, std::uint32_t extraBits) {
    return base << 16 | extraBits << 8;
}
constexpr std::uint32_t Link(std::uint32_t start, std::uint32_t width, std::uint32_t rootBits) {
    return kLink | start << 16 | width << 8 | rootBits;
}

// A symbol entry's count of extra bits.
constexpr unsigned ExtraBits(std::uint32_t symbolEntry) {
    return (symbolEntry >> 8) & 0xF;
}
// A symbol's table entry for a code of `codeLength` bits (what is left after the root in a
// subtable).
constexpr std::uint32_t WithCode(std::uint32_t symbolEntry, unsigned codeLength) {
    return (symbolEntry & ~std::uint32_t{0xFFF}) | codeLength << 8 | (codeLength + ExtraBits(symbolEntry));
}

// Bits the entry consumes: code and extra bits (see above).
constexpr unsigned CodeBits(std::uint32_t e) {
    return e & 0xFF;
}
// A link's subtable width.
constexpr unsigned SubtableBits(std::uint32_t e) {
    return (e >> 8) & 0xF;
}
constexpr std::uint32_t Value(std::uint32_t e) {
    return e >> 16;
}
// The value of a length's or distance's extra bits, given the stream's bits as they stood when
// its code began: the bits the entry consumes, less the code's own.
constexpr std::uint32_t ExtraValue(std::uint64_t bitsAtCode, std::uint32_t e) {
    // A length's or distance's entry has no kind bits, so bits 8-15 are the code's length alone.
    return static_cast<std::uint32_t>((bitsAtCode & ((std::uint64_t{1} << CodeBits(e)) - 1)) >>
                                      static_cast<std::uint8_t>(e >> 8));
}
} // namespace entry

// The longest code deflate allows (RFC 1951, 3.2.7: code lengths 0-15).
inline constexpr unsigned kMaxCodeLength = 15;
// The largest alphabet: literal/length, 256 bytes, end of block, 29 lengths and 2 unused symbols.
inline constexpr std::size_t kMaxSymbolCount = 288;

// The most slots a table for `symbolCount` symbols can need: the root, and for each symbol at most
// one subtable, which is never wider than the bits of the longest code beyond the root.
constexpr std::size_t MostTableSlots(unsigned rootBits, std::size_t symbolCount) {
    return (std::size_t{1} << rootBits) + symbolCount * (std::size_t{1} << (kMaxCodeLength - rootBits));
}

// A canonical Huffman code turned into lookup tables: a root table indexed by the next rootBits
// bits of the stream; codes longer than that continue in subtables stored after the root.
struct DecodeTable {
    std::vector<std::uint32_t> slots;
    unsigned rootBits = 0;
};

enum class CodeSet {
    Complete,       // every bit pattern decodes (a single one-bit code counts as complete)
    Incomplete,     // some patterns are free; they decode as invalid codes
    OverSubscribed, // more codes of some length than the lengths allow: no prefix code at all
};

// Builds the table for the code whose lengths (0: symbol unused, at most kMaxCodeLength) are given,
// one per symbol, for at most kMaxSymbolCount symbols. symbolEntries holds each symbol's meaning (an entry
// without its code bits). Lengths that are all 0 give a table of invalid slots, so any use of the code is a
// decoding error.
CodeSet BuildDecodeTable(std::span<const std::uint8_t> lengths, const std::uint32_t* symbolEntries,
                         unsigned rootBits, DecodeTable& table);

} // namespace vellumark::archive::inflate_detail
