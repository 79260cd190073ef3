// Tiny deflate streams built field by field, each expecting one outcome. zlib decodes the same
// bytes as a control wherever it agrees with this decoder; the cases where it does not are the
// decoder's deliberate differences and say so.
#include "archive/inflate/inflate_test_support.h"
#include "test_support/case_names.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellumark::testing {
namespace {

using archive::InflateResult;

// Selects the check DecodesAsExpected makes on zlib: Agrees compares completion and, when zlib
// completes, the bytes; Rejects only requires that zlib does not complete.
enum class Zlib {
    Agrees,  // zlib gives the same outcome and bytes
    Rejects, // zlib refuses a stream this decoder accepts
};

// One hand-built stream and what this decoder must give for it, read whole and one byte per read.
// When writes is set, it is compared with the size passed to each Write, so an empty list means
// Write was never called.
struct StreamCase {
    const char* name;
    std::function<Bytes()> build;
    InflateResult expected;
    Bytes output;                                   // what reaches the output in all
    std::optional<std::vector<std::size_t>> writes; // sizes of the single writes, where it matters
    Zlib zlib = Zlib::Agrees;
};

// gtest finds this through argument-dependent lookup and prints a failing case by its name instead
// of its fields.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes Repeat(char c, std::size_t n) {
    return Bytes(n, static_cast<std::uint8_t>(c));
}

// Deterministic bytes built from the index alone, so a case's stream and its expected output can
// each be produced separately.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    return b;
}

// Literal/length lengths for a dynamic block: the given symbols get the given lengths, the
// others none.
std::vector<std::uint8_t> Lengths(std::size_t count,
                                  std::initializer_list<std::pair<unsigned, std::uint8_t>> codes) {
    // count sets HLIT when passed to PlainDynamicHeader, which writes count minus 257. A symbol
    // listed twice keeps its last length.
    std::vector<std::uint8_t> lengths(count, 0);
    for (auto [symbol, length] : codes) {
        lengths[symbol] = length;
    }
    return lengths;
}

// 'a' (97) one bit, end of block and length symbol 257 (length 3) two bits each: complete.
const auto kSmallLiteralCode = Lengths(257 + 1, {{97, 1}, {256, 2}, {257, 2}});

std::vector<StreamCase> Cases() {
    using W = DeflateWriter;
    return {
        {"empty fixed block",
         [] {
             // writes is an empty list here: an empty block must not call Write at all, not even
             // with zero bytes.
             return W()
                 .Header(true, 1)  // BFINAL 1, BTYPE 01 fixed codes
                 .FixedSymbol(256) // end of block
                 .Data();
         },
         InflateResult::Complete,
         {},
         std::vector<std::size_t>{}},
        {"fixed literals",
         [] { return W().Header(true, 1).FixedLiterals("hello, world").FixedSymbol(256).Data(); },
         InflateResult::Complete, ToBytes("hello, world"), std::nullopt},
        {"distance 1 length 258 repeats the last byte",
         [] {
             // Length 258 is symbol 285 with no extra bits. At distance 1 each copied byte is the
             // one just written, so 1 + 258 gives 259 'a's.
             return W()
                 .Header(true, 1)
                 .FixedLiterals("a")
                 .FixedMatch(258, 1) // symbol 285, distance code 0
                 .FixedSymbol(256)
                 .Data();
         },
         InflateResult::Complete, Repeat('a', 259), std::nullopt},
        {"exactly 32768 bytes leave in one piece and nothing after",
         [] {
             // Expected is a single Write of 32768 bytes, with no further empty Write when the
             // block ends right on the piece boundary.
             W w;
             w.Header(true, 1).FixedLiterals("a");
             for (int i = 0; i < 127; ++i) {
                 w.FixedMatch(258, 1); // 1 + 127 * 258 = 32767
             }
             return w.FixedLiterals("a").FixedSymbol(256).Data();
         },
         InflateResult::Complete, Repeat('a', 32768), std::vector<std::size_t>{32768}},
        {"fixed, dynamic, fixed: the second fixed block reuses the fixed codes",
         [] {
             // Trace: the first block writes "ab"; the dynamic block adds 'a' and three copies at
             // distance 1, giving "abaaaa"; the last block adds 'c' and copies 3 bytes from 5
             // back, index 2 of "abaaaac", giving "abaaaacaaa". With kSmallLiteralCode, 'a' is
             // code 0, end of block 10 and symbol 257 is 11.
             W w;
             w.Header(false, 1).FixedLiterals("ab").FixedSymbol(256);
             w.PlainDynamicHeader(false, kSmallLiteralCode, {1}); // one distance code, 1 bit
             w.Symbol(kSmallLiteralCode, 97)                      // 'a'
                 .Symbol(kSmallLiteralCode, 257)                  // length 3 ...
                 .Code(0, 1)                                      // ... distance 1
                 .Symbol(kSmallLiteralCode, 256);
             return w.Header(true, 1)
                 .FixedLiterals("c")
                 .FixedMatch(3, 5) // "aaa" from before the 'c'
                 .FixedSymbol(256)
                 .Data();
         },
         InflateResult::Complete, ToBytes("abaaaacaaa"), std::nullopt},
        {"a single distance code of length 1 counts as complete",
         [] {
             // A single one-bit distance code fills only half the code space, yet it is accepted.
             // Code 0 is distance 1, so 'a' plus three copies gives "aaaa".
             W w;
             w.PlainDynamicHeader(true, kSmallLiteralCode, {1});
             return w.Symbol(kSmallLiteralCode, 97)
                 .Symbol(kSmallLiteralCode, 257)
                 .Code(0, 1)
                 .Symbol(kSmallLiteralCode, 256)
                 .Data();
         },
         InflateResult::Complete, ToBytes("aaaa"), std::nullopt},
        {"its free code is an invalid distance",
         [] {
             // Code 1 is the half of the space that no distance symbol has. Decoding it ends in
             // DataError, and the 'a' decoded before it is not written either.
             W w;
             w.PlainDynamicHeader(true, kSmallLiteralCode, {1});
             return w.Symbol(kSmallLiteralCode, 97)
                 .Symbol(kSmallLiteralCode, 257)
                 .Code(1, 1)
                 .Symbol(kSmallLiteralCode, 256)
                 .Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"two distance codes of length 2: incomplete, accepted",
         [] {
             // The four 2-bit literal/length codes fill their space; the distance code uses only
             // 00 and 01, half of its space. Code 01 is distance 2, so "ab" plus 3 bytes from 2
             // back gives "ababa".
             const auto literals = Lengths(258, {{97, 2}, {98, 2}, {256, 2}, {257, 2}});
             W w;
             w.PlainDynamicHeader(true, literals, {2, 2}); // distances 1 and 2, codes 00 and 01
             return w.Symbol(literals, 97)
                 .Symbol(literals, 98)
                 .Symbol(literals, 257)
                 .Code(1, 2) // length 3, distance 2
                 .Symbol(literals, 256)
                 .Data();
         },
         InflateResult::Complete, ToBytes("ababa"), std::nullopt, Zlib::Rejects},
        {"over-subscribed distance code",
         [] {
             // Three one-bit codes need one and a half times the available space, so the case ends
             // in DataError with nothing written.
             W w;
             w.PlainDynamicHeader(true, kSmallLiteralCode, {1, 1, 1});
             return w.Symbol(kSmallLiteralCode, 97).Symbol(kSmallLiteralCode, 256).Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"incomplete literal/length code",
         [] {
             // Unlike the distance code above, a literal/length code with a free code is refused:
             // lengths 1 and 2 fill 1/2 + 1/4 and leave code 11 unused.
             const auto literals = Lengths(257, {{97, 1}, {256, 2}}); // code 11 is free
             W w;
             w.PlainDynamicHeader(true, literals, {1});
             return w.Symbol(literals, 97).Symbol(literals, 256).Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"over-subscribed literal/length code",
         [] {
             // Three one-bit codes over-fill the space; the stream also has no end of block.
             const auto literals = Lengths(257, {{97, 1}, {98, 1}, {256, 1}});
             W w;
             w.PlainDynamicHeader(true, literals, {1});
             return w.Symbol(literals, 97).Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"a single one-bit literal/length code counts as complete",
         [] {
             // This is the exception to complete literal/length codes: a single one-bit code, here
             // end of block as code 0.
             const auto literals = Lengths(257, {{256, 1}});
             W w;
             w.PlainDynamicHeader(true, literals, {0});
             return w.Symbol(literals, 256).Data();
         },
         InflateResult::Complete,
         {},
         std::nullopt},
        {"a length code in a block without distance codes",
         [] {
             // Distance lengths {0} give no distance code, so length symbol 257 has no distance to
             // pair with. The 'a' before it is not written.
             W w;
             w.PlainDynamicHeader(true, kSmallLiteralCode, {0});
             return w.Symbol(kSmallLiteralCode, 97)
                 .Symbol(kSmallLiteralCode, 257)
                 .Code(0, 1)
                 .Symbol(kSmallLiteralCode, 256)
                 .Data();
         },
         InflateResult::DataError, ToBytes(""), std::nullopt},
        {"HLIT 288 and HDIST 32 are accepted while 286, 287, 30 and 31 go unused",
         [] {
             // HLIT 288 and HDIST 32 are both written as 31 in their 5-bit fields. Lengths 1, 2,
             // 3, 3 fill the literal/length space exactly, and 32 five-bit codes fill the distance
             // space; only 'a' and end of block are used.
             const auto literals = Lengths(288, {{97, 1}, {256, 2}, {286, 3}, {287, 3}});
             W w;
             w.PlainDynamicHeader(true, literals, std::vector<std::uint8_t>(32, 5));
             return w.Symbol(literals, 97).Symbol(literals, 256).Data();
         },
         InflateResult::Complete, ToBytes("a"), std::nullopt, Zlib::Rejects},
        {"a 16 first in the code lengths repeats length 0",
         [] {
             // Code-length code: symbols 0, 1, 16 and 18 two bits each (00, 01, 10, 11).
             const auto cl = Lengths(19, {{0, 2}, {1, 2}, {16, 2}, {18, 2}});
             W w;
             // HLIT 257, HDIST 1, HCLEN 18: the last entry of the order, 15, is not written and so
             // gets length 0.
             w.Header(true, 2).Bits(0, 5).Bits(0, 5).Bits(18 - 4, 4); // 257, 1, 18 lengths
             // Code-length lengths go three bits each in the header's fixed order, stopping one
             // short of its 19 entries.
             for (unsigned symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1}) {
                 w.Bits(cl[symbol], 3);
             }
             // No length comes before this 16, and it repeats 0 here; 6 + 91 zeros cover symbols 0
             // to 96.
             w.Symbol(cl, 16).Bits(3, 2);                      // six times the previous length: 0
             w.Symbol(cl, 18).Bits(80, 7);                     // 91 zeros: symbols 0-96 have no code
             w.Symbol(cl, 1);                                  // 'a' (97): 1 bit
             w.Symbol(cl, 18).Bits(127, 7);                    // 138 zeros
             w.Symbol(cl, 18).Bits(9, 7);                      // 20 zeros: 98-255
             w.Symbol(cl, 1);                                  // end of block: 1 bit
             w.Symbol(cl, 0);                                  // the one distance length: 0
             // Of the two one-bit literal/length codes, 'a' takes 0 and end of block takes 1, by
             // symbol order.
             return w.Code(0, 1).Code(0, 1).Code(1, 1).Data(); // "aa", end of block
         },
         InflateResult::Complete, ToBytes("aa"), std::nullopt, Zlib::Rejects},
        {"a repeat past the literal/length and distance lengths",
         [] {
             // The 257 literal/length lengths and 1 distance length total 258, so a run that would
             // write the 259th is DataError.
             const auto cl = Lengths(19, {{0, 2}, {1, 2}, {16, 2}, {18, 2}});
             W w;
             w.Header(true, 2).Bits(0, 5).Bits(0, 5).Bits(18 - 4, 4);
             for (unsigned symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1}) {
                 w.Bits(cl[symbol], 3);
             }
             w.Symbol(cl, 18).Bits(127, 7); // 138 zeros
             w.Symbol(cl, 18).Bits(127, 7); // 138 more: 276 > 258
             return w.Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"an incomplete code-length code",
         [] {
             W w;
             // Only symbols 18 and 0 get lengths, two bits each, which fills half of the
             // code-length space, so the header is refused.
             w.Header(true, 2).Bits(0, 5).Bits(0, 5).Bits(0, 4); // 4 code-length lengths
             w.Bits(0, 3).Bits(0, 3).Bits(2, 3).Bits(2, 3);      // 16: -, 17: -, 18: 2, 0: 2
             return w.Code(0, 2).Bits(127, 7).Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"the last code ends the data while the lookup asks for more bits",
         [] {
             // 3 + 6 * 9 + 7 = 64 bits: the stream ends exactly after its end-of-block code.
             W w;
             // The six literals use 9-bit fixed codes and end of block a 7-bit one, so no bits
             // follow the last code and it is shorter than the literal codes before it; decoding
             // must still finish.
             w.Header(true, 1);
             for (unsigned c = 250; c < 256; ++c) {
                 w.FixedSymbol(c);
             }
             return w.FixedSymbol(256).Data();
         },
         InflateResult::Complete, Bytes{250, 251, 252, 253, 254, 255}, std::nullopt},
        {"stored block with LEN 0",
         [] {
             // LEN 0 with NLEN 0xFFFF, its complement, is a valid empty block and must produce no
             // Write.
             return W()
                 .Header(true, 0) // BFINAL 1, BTYPE 00 stored
                 .AlignToByte()
                 .Bits(0, 16)      // LEN
                 .Bits(0xFFFF, 16) // NLEN
                 .Data();
         },
         InflateResult::Complete,
         {},
         std::vector<std::size_t>{}},
        {"stored block of 40000 bytes: one piece in its middle, the rest at the end",
         [] {
             // The first 32768 bytes leave as one piece when the output fills; the remaining 40000
             // - 32768 = 7232 leave when the stream ends.
             W w;
             w.Header(true, 0).AlignToByte().Bits(40000, 16).Bits(~40000u & 0xFFFF, 16);
             for (auto b : Pattern(40000)) {
                 w.Byte(b);
             }
             return w.Data();
         },
         InflateResult::Complete, Pattern(40000), std::vector<std::size_t>{32768, 7232}},
        {"stored block after a fixed block starts mid-byte",
         [] {
             // The fixed block takes 3 + 8 + 8 + 7 = 26 bits, so the stored header occupies bits
             // 26 to 28 and AlignToByte pads to bit 32 before LEN.
             W w;
             w.Header(false, 1).FixedLiterals("xy").FixedSymbol(256);
             w.Header(true, 0).AlignToByte().Bits(3, 16).Bits(~3u & 0xFFFF, 16);
             return w.Byte('a').Byte('b').Byte('c').Data();
         },
         InflateResult::Complete, ToBytes("xyabc"), std::nullopt},
        {"stored block whose NLEN is not the complement of LEN",
         [] { return W().Header(true, 0).AlignToByte().Bits(1, 16).Bits(0, 16).Byte('a').Data(); },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"block type 3",
         [] { return W().Header(true, 3).Bits(0, 5).Data(); },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"literal/length symbol 286",
         [] { return W().Header(true, 1).FixedLiterals("a").FixedSymbol(286).FixedSymbol(256).Data(); },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"literal/length symbol 287",
         [] { return W().Header(true, 1).FixedSymbol(287).FixedSymbol(256).Data(); },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"distance symbol 30",
         [] {
             // Fixed distance codes are five bits, so symbols 30 and 31 can be written but name no
             // distance.
             return W()
                 .Header(true, 1)
                 .FixedLiterals("a")
                 .FixedSymbol(257)
                 .Code(30, 5)
                 .FixedSymbol(256)
                 .Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"distance symbol 31",
         [] {
             return W()
                 .Header(true, 1)
                 .FixedLiterals("a")
                 .FixedSymbol(257)
                 .Code(31, 5)
                 .FixedSymbol(256)
                 .Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"a distance reaching exactly the first byte",
         [] { return W().Header(true, 1).FixedLiterals("ab").FixedMatch(3, 2).FixedSymbol(256).Data(); },
         InflateResult::Complete, ToBytes("ababa"), std::nullopt},
        {"a distance reaching before the first byte",
         [] { return W().Header(true, 1).FixedLiterals("ab").FixedMatch(3, 3).FixedSymbol(256).Data(); },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"a stream that never reaches its final block",
         [] {
             // Non-final fixed block, then only 1-bits: past the data, nine 1-bits decode as
             // literal 255 again and again.
             return W().Header(false, 1).Bits(0x1F, 5).Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
        {"a stored block running past the data",
         [] {
             // LEN promises 100 bytes but only one follows, and that 'a' must not reach the
             // output.
             return W().Header(true, 0).AlignToByte().Bits(100, 16).Bits(~100u & 0xFFFF, 16).Byte('a').Data();
         },
         InflateResult::DataError,
         {},
         std::nullopt},
    };
}

// Each StreamCase from Cases() runs as a separate test.
class InflateStreamTest : public ::testing::TestWithParam<StreamCase> {};

// Each case is decoded twice, once with the whole stream per read and once with MemoryInput
// limited to one byte per Read. Both runs must give the same result and bytes, and taken must not
// exceed the stream size.
TEST_P(InflateStreamTest, DecodesAsExpected) {
    const StreamCase& c = GetParam();
    const Bytes stream = c.build();

    const Decoded ours = InflateBytes(stream);
    EXPECT_EQ(ours.result, c.expected);
    EXPECT_EQ(ours.bytes, c.output);
    if (c.writes) {
        EXPECT_EQ(ours.writes, *c.writes);
    }
    EXPECT_LE(ours.taken, stream.size());

    // Fed one byte per read, the decoder must come to the same result.
    const Decoded trickled = InflateBytes(stream, 1);
    EXPECT_EQ(trickled.result, c.expected);
    EXPECT_EQ(trickled.bytes, c.output);

    const ZlibOutcome zlib = ZlibInflateRaw(stream);
    if (c.zlib == Zlib::Agrees) {
        // zlib must complete exactly when this decoder is expected to.
        EXPECT_EQ(zlib.complete, c.expected == InflateResult::Complete);
        if (zlib.complete) {
            EXPECT_EQ(zlib.bytes, c.output);
        }
    } else {
        EXPECT_FALSE(zlib.complete) << "zlib was expected to reject this stream";
    }
}

// Each name is the case index, an underscore and up to 60 characters from TestNameOf; the index
// keeps every name distinct.
INSTANTIATE_TEST_SUITE_P(HandBuilt, InflateStreamTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::to_string(info.index) + "_" +
                                    TestNameOf(info.param.name).substr(0, 60);
                         });

} // namespace
} // namespace vellumark::testing

namespace vellumark::testing {
namespace {

// Found by fuzzing: a literal and then a longest match in one step of the fast loop, starting
// where the output buffer had room for just one longest match, wrote one byte past its end and
// the decoder then looped for ever. Checked at each alignment around that point.
TEST(InflateFuzzRegression, LiteralThenLongestMatchAtTheEndOfTheOutputBuffer) {
    // kBufferEnd is 131072. Leading 'a's and 258-byte matches at distance 1 fill the output to
    // exactly before bytes; before 130810, for example, gives 506 matches and 262 literals.
    constexpr std::size_t kBufferEnd = std::size_t{4} * 32768;
    for (std::size_t before = kBufferEnd - 262; before <= kBufferEnd - 255; ++before) {
        SCOPED_TRACE(before);
        DeflateWriter w;
        w.Header(true, 1);
        // Subtracting 8 leaves at least 8 literal 'a's, so the first distance-1 match has a byte
        // to copy.
        const std::size_t matches = (before - 8) / 258;
        w.FixedLiterals(std::string(before - matches * 258, 'a'));
        for (std::size_t i = 0; i < matches; ++i) {
            w.FixedMatch(258, 1);
        }
        // The 'b' lands at offset before and its match adds 258 more bytes, so this step ends
        // between 131069 and 131076, straddling kBufferEnd.
        w.FixedLiterals("b").FixedMatch(258, 1);
        const Bytes stream =
            w.FixedLiterals("and enough after it to stay in the fast loop").FixedSymbol(256).Data();

        // zlib is the reference here: it must complete, and this decoder must produce exactly its
        // bytes.
        const ZlibOutcome zlib = ZlibInflateRaw(stream);
        ASSERT_TRUE(zlib.complete);
        const Decoded ours = InflateBytes(stream);
        EXPECT_EQ(ours.result, InflateResult::Complete);
        EXPECT_TRUE(ours.bytes == zlib.bytes);
    }
}

} // namespace
} // namespace vellumark::testing
