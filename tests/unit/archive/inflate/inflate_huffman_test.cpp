// The decode table builder on its own: which code sets it accepts, and that every code, short or
// long enough to need a subtable, leads to its own symbol.
#include "archive/inflate/inflate_huffman.h"
#include "archive/inflate/inflate_test_support.h"

#include <gtest/gtest.h>

namespace vellumark::testing {
namespace {

using archive::inflate_detail::BuildDecodeTable;
using archive::inflate_detail::CodeSet;
using archive::inflate_detail::DecodeTable;
namespace entry = archive::inflate_detail::entry;

std::vector<std::uint32_t> SymbolsAsLiterals(std::size_t n) {
    std::vector<std::uint32_t> symbols(n);
    for (std::size_t s = 0; s < n; ++s) {
        // Each symbol's entry holds its own index as a literal, so a lookup can show which symbol
        // it reached.
        symbols[s] = entry::Literal(static_cast<std::uint32_t>(s));
    }
    return symbols;
}

CodeSet Build(const std::vector<std::uint8_t>& lengths, unsigned rootBits, DecodeTable& table) {
    const auto symbols = SymbolsAsLiterals(lengths.size());
    return BuildDecodeTable(lengths, symbols.data(), rootBits, table);
}

// Looks up a code given most significant bit first, as the decoder does: reversed, through a
// subtable when the root entry links to one. Result: the entry reached and the bits it used.
std::pair<std::uint32_t, unsigned> Decode(const DecodeTable& t, std::uint32_t code, unsigned length) {
    // Deflate packs Huffman codes most significant bit first into a stream read from the low bit,
    // so the code is reversed. For example, code 0b10 of length 2 becomes bits 0b01.
    std::uint32_t bits = 0;
    for (unsigned i = 0; i < length; ++i) {
        bits |= ((code >> (length - 1 - i)) & 1) << i;
    }
    // The root table is indexed by the low rootBits bits of the reversed code.
    std::uint32_t e = t.slots[bits & ((1u << t.rootBits) - 1)];
    unsigned used = 0;
    // For a link entry, CodeBits is the number of root bits already consumed, Value is where the
    // subtable starts in `slots`, and SubtableBits is the width of the subtable's index.
    if (e & entry::kLink) {
        used = entry::CodeBits(e);
        bits >>= used;
        e = t.slots[entry::Value(e) + (bits & ((1u << entry::SubtableBits(e)) - 1))];
    }
    // The bits used are those taken in the root (0 without a link) plus the final entry's own code
    // bits.
    return {e, used + entry::CodeBits(e)};
}

TEST(InflateHuffman, ClassifiesCodeSets) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> lengths;
        CodeSet expected;
    };
    // Per these cases, a lone one-bit code and an empty set both count as Complete, while any
    // unused code space otherwise gives Incomplete.
    const Case cases[] = {
        {"two one-bit codes", {1, 1}, CodeSet::Complete},
        {"a single one-bit code counts as complete", {0, 1, 0}, CodeSet::Complete},
        {"a single two-bit code", {2}, CodeSet::Incomplete},
        {"two two-bit codes", {2, 2, 0}, CodeSet::Incomplete},
        {"three one-bit codes", {1, 1, 1}, CodeSet::OverSubscribed},
        {"over-subscribed only at the longest length", {1, 2, 3, 3, 3}, CodeSet::OverSubscribed},
        {"no codes at all", {0, 0, 0, 0}, CodeSet::Complete},
        {"1, 2, ... 15, 15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}, CodeSet::Complete},
        {"thirty 5-bit codes", std::vector<std::uint8_t>(30, 5), CodeSet::Incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeTable table;
        // All cases use an 8-bit root, so codes of 9 to 15 bits go through subtables.
        EXPECT_EQ(Build(c.lengths, 8, table), c.expected);
    }
}

TEST(InflateHuffman, EveryCodeFindsItsSymbolThroughRootAndSubtables) {
    const std::vector<std::vector<std::uint8_t>> sets = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15},
        {3, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15},
        {2, 2, 0, 3, 0, 12, 12, 12, 12, 12, 12, 12, 12}, // incomplete, with a subtable
    };
    // Different root sizes change which codes need subtables and how wide the subtables are. An
    // 11-bit root still leaves the 12- to 15-bit codes below it.
    for (unsigned rootBits : {7u, 8u, 11u}) {
        for (const auto& lengths : sets) {
            DecodeTable table;
            ASSERT_NE(Build(lengths, rootBits, table), CodeSet::OverSubscribed);
            const auto codes = CanonicalCodes(lengths);
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == 0) {
                    continue;
                }
                SCOPED_TRACE("root " + std::to_string(rootBits) + ", symbol " + std::to_string(s));
                // CanonicalCodes gives each symbol its code, so every used symbol is looked up by
                // exactly its own code and length.
                const auto [e, used] = Decode(table, codes[s], lengths[s]);
                ASSERT_TRUE(e & entry::kLiteral);
                EXPECT_EQ(entry::Value(e), s);
                EXPECT_EQ(used, lengths[s]);
            }
        }
    }
}

TEST(InflateHuffman, FreeCodesOfAnIncompleteSetAreInvalid) {
    DecodeTable table;
    ASSERT_EQ(Build({2, 2}, 8, table), CodeSet::Incomplete); // codes 00 and 01; 10 and 11 free
    EXPECT_TRUE(Decode(table, 0b10, 2).first & entry::kInvalid);
    EXPECT_TRUE(Decode(table, 0b11, 2).first & entry::kInvalid);
    // The same table is rebuilt with an empty set, so nothing from the earlier build is left to
    // decode.
    ASSERT_EQ(Build({0, 0}, 8, table), CodeSet::Complete); // no codes: nothing decodes
    EXPECT_TRUE(Decode(table, 0, 1).first & entry::kInvalid);
}

} // namespace
} // namespace vellumark::testing
