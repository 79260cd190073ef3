// The fast decoding loop's edges: matches of every overlap it copies differently, references to
// the window's first byte, errors met inside the loop rather than in the careful one near the end
// of the data, long codes through subtables, steps that run past the output pieces' end, and
// streams whose end falls at every position around the loop's input margin. Every stream that is
// valid is checked against zlib; every one is decoded whole and in small input pieces.
#include "archive/inflate/inflate_output.h"
#include "archive/inflate/inflate_test_support.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <random>

namespace vellumark::testing {
namespace {

using archive::InflateResult;
using archive::inflate_detail::OutputWindow;

// Enough fixed-code literals after the interesting part that the fast loop, which leaves the last
// few dozen input bytes to the careful loop, is still running when it gets there.
const std::string kTail(64, 'z');

// Decodes whole and in pieces of every size up to 40 bytes (so the fast loop gives way to the
// careful one at every code), expecting the same result each time; returns the whole decode.
Decoded DecodeEveryWay(const Bytes& stream) {
    Decoded whole = InflateBytes(stream);
    for (std::size_t piece = 1; piece <= 40; ++piece) {
        const Decoded pieces = InflateBytes(stream, piece);
        EXPECT_EQ(pieces.result, whole.result) << "input in pieces of " << piece;
        EXPECT_TRUE(pieces.bytes == whole.bytes) << "input in pieces of " << piece;
    }
    return whole;
}

void ExpectAsZlib(const Bytes& stream) {
    const ZlibOutcome zlib = ZlibInflateRaw(stream);
    ASSERT_TRUE(zlib.complete);
    const Decoded ours = DecodeEveryWay(stream);
    EXPECT_EQ(ours.result, InflateResult::Complete);
    EXPECT_TRUE(ours.bytes == zlib.bytes);
}

std::string History(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += static_cast<char>('A' + i * 7 % 26);
    }
    return s;
}

TEST(InflateFastLoop, MatchesOfEveryOverlapDecodeAsZlibDoes) {
    // Distance 1 is a run, 2-7 a short period, 8-15 and 16-47 overlap the first words or chunks
    // copied, and lengths around 16, 32 and 48 end where whole chunks do.
    for (unsigned distance :
         {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 49u, 300u}) {
        for (unsigned length :
             {3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 49u, 100u, 258u}) {
            SCOPED_TRACE("distance " + std::to_string(distance) + ", length " + std::to_string(length));
            DeflateWriter w;
            w.Header(true, 1).FixedLiterals(History(distance)).FixedMatch(length, distance);
            // A second match right after the first copies from the bytes it just wrote.
            w.FixedMatch(length, distance).FixedLiterals(kTail).FixedSymbol(256);
            ExpectAsZlib(w.Data());
        }
    }
}

TEST(InflateFastLoop, AMatchMayReachTheFirstByteAndNoFurther) {
    for (std::size_t decoded : {1u, 2u, 7u, 8u, 15u, 16u, 100u, 1000u}) {
        SCOPED_TRACE(decoded);
        const std::string history = History(decoded);
        const auto build = [&](unsigned distance) {
            DeflateWriter w;
            w.Header(true, 1).FixedLiterals(history).FixedMatch(3, distance);
            return w.FixedLiterals(kTail).FixedSymbol(256).Data();
        };
        ExpectAsZlib(build(static_cast<unsigned>(decoded)));

        const Decoded tooFar = DecodeEveryWay(build(static_cast<unsigned>(decoded + 1)));
        EXPECT_EQ(tooFar.result, InflateResult::DataError);
        EXPECT_TRUE(tooFar.bytes.empty());
        EXPECT_FALSE(ZlibInflateRaw(build(static_cast<unsigned>(decoded + 1))).complete);
    }
}

// Literal/length lengths that give 'a' to 'm' codes of 1 to 13 bits, length 3 a 14-bit code, and
// end of block and length 4 15-bit codes: a complete code whose last five codes need subtables
// below an 11-bit root.
std::vector<std::uint8_t> LongLiteralLengthCodes() {
    std::vector<std::uint8_t> lengths(259, 0);
    for (unsigned i = 0; i < 13; ++i) {
        lengths['a' + i] = static_cast<std::uint8_t>(1 + i);
    }
    lengths[257] = 14;
    lengths[256] = 15;
    lengths[258] = 15;
    return lengths;
}

// Distance symbols 0-13 with codes of 1 to 14 bits and 14, 15 with 15 bits: complete, and every
// symbol from 8 on needs a subtable below an 8-bit root.
std::vector<std::uint8_t> LongDistanceCodes() {
    std::vector<std::uint8_t> lengths(16, 0);
    for (unsigned i = 0; i < 14; ++i) {
        lengths[i] = static_cast<std::uint8_t>(1 + i);
    }
    lengths[14] = 15;
    lengths[15] = 15;
    return lengths;
}

TEST(InflateFastLoop, LongCodesThroughSubtablesDecodeAsZlibDoes) {
    const auto literals = LongLiteralLengthCodes();
    const auto distances = LongDistanceCodes();
    std::mt19937 rng(3);
    DeflateWriter w;
    w.PlainDynamicHeader(true, literals, distances);
    // Enough literals first that every distance symbol (up to 193 + 63 for symbol 15) reaches back
    // into the output.
    for (int i = 0; i < 300; ++i) {
        w.Symbol(literals, 'a' + rng() % 13);
    }
    for (int i = 0; i < 2000; ++i) {
        if (rng() % 3 == 0) {
            w.Symbol(literals, 'a' + rng() % 13);
            continue;
        }
        w.Symbol(literals, rng() % 2 == 0 ? 257 : 258);
        const unsigned symbol = rng() % 16;
        const unsigned extra = symbol < 4 ? 0 : symbol / 2 - 1;
        w.Symbol(distances, symbol).Bits(static_cast<std::uint32_t>(rng() % (1u << extra)), extra);
    }
    w.Symbol(literals, 256);
    ExpectAsZlib(w.Data());
}

struct FastLoopError {
    const char* name;
    std::function<void(DeflateWriter&)> bad; // written after 200 good literals in a final block
    bool dynamic = false;                    // the block uses IncompleteDistanceCodes()
};

// Literal/length codes for the dynamic error cases: 'a' and end of block 2 bits, length 3 and
// length 4 two bits as well.
const std::vector<std::uint8_t> kFourLiteralLengthCodes = [] {
    std::vector<std::uint8_t> lengths(259, 0);
    lengths['a'] = 2;
    lengths[256] = 2;
    lengths[257] = 2;
    lengths[258] = 2;
    return lengths;
}();
// Distance 1 a one-bit code (0), distance 2 a 9-bit code (100000000): codes 1xxxxxxx1 and
// 11xxxxxxx are free, the first inside the subtable, the second in the root.
const std::vector<std::uint8_t> kIncompleteDistanceCodes = {1, 9};

std::vector<FastLoopError> FastLoopErrors() {
    return {
        {"literal/length symbol 286", [](DeflateWriter& w) { w.FixedSymbol(286); }},
        {"literal/length symbol 287", [](DeflateWriter& w) { w.FixedSymbol(287); }},
        {"distance symbol 30", [](DeflateWriter& w) { w.FixedSymbol(257).Code(30, 5); }},
        {"distance symbol 31", [](DeflateWriter& w) { w.FixedSymbol(258).Code(31, 5); }},
        {"a distance one byte before the first", [](DeflateWriter& w) { w.FixedMatch(3, 201); }},
        {"a free distance code in the root",
         [](DeflateWriter& w) { w.Symbol(kFourLiteralLengthCodes, 257).Code(0b11, 2); }, true},
        {"a free distance code in a subtable",
         [](DeflateWriter& w) { w.Symbol(kFourLiteralLengthCodes, 257).Code(0b100000001, 9); }, true},
    };
}

TEST(InflateFastLoop, ErrorsMetInsideTheLoopEndTheEntryWithNothingWritten) {
    for (const FastLoopError& error : FastLoopErrors()) {
        SCOPED_TRACE(error.name);
        DeflateWriter w;
        if (error.dynamic) {
            w.PlainDynamicHeader(true, kFourLiteralLengthCodes, kIncompleteDistanceCodes);
            for (int i = 0; i < 200; ++i) {
                w.Symbol(kFourLiteralLengthCodes, 'a');
            }
        } else {
            w.Header(true, 1).FixedLiterals(History(200));
        }
        error.bad(w);
        // What follows would decode (as literals) if the error were missed.
        for (int i = 0; i < 64; ++i) {
            w.Byte(0);
        }
        const Decoded ours = DecodeEveryWay(w.Data());
        EXPECT_EQ(ours.result, InflateResult::DataError);
        EXPECT_TRUE(ours.bytes.empty());
        EXPECT_FALSE(ZlibInflateRaw(w.Data()).complete);
    }
}

TEST(InflateFastLoop, StepsThatRunPastTheOutputPiecesEndLeaveWholePieces) {
    constexpr std::size_t kPiecesEnd = OutputWindow::kPieceCount * OutputWindow::kPiece;
    // Where a last longest match starts, relative to the pieces' end: it ends in the overflow
    // after them, just before it, or at it; the stream then goes on past it.
    for (std::ptrdiff_t start :
         {-300, -260, -259, -258, -257, -256, -200, -48, -47, -17, -16, -15, -3, -2, -1, 0, 1, 2}) {
        SCOPED_TRACE(start);
        const std::size_t before = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kPiecesEnd) + start);
        DeflateWriter w;
        w.Header(true, 1).FixedLiterals("a");
        std::size_t decoded = 1;
        while (decoded + 258 + 3 <= before) {
            w.FixedMatch(258, 1);
            decoded += 258;
        }
        w.FixedLiterals(std::string(before - decoded, 'b')).FixedMatch(258, 1).FixedMatch(258, 300);
        const Bytes stream = w.FixedLiterals(kTail).FixedSymbol(256).Data();

        const ZlibOutcome zlib = ZlibInflateRaw(stream);
        ASSERT_TRUE(zlib.complete);
        const Decoded ours = InflateBytes(stream);
        EXPECT_EQ(ours.result, InflateResult::Complete);
        EXPECT_TRUE(ours.bytes == zlib.bytes);
        for (std::size_t i = 0; i + 1 < ours.writes.size(); ++i) {
            EXPECT_EQ(ours.writes[i] % OutputWindow::kPiece, 0u) << "write " << i;
        }
    }
}

Bytes LibdeflateRaw(const Bytes& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

TEST(InflateFastLoop, StreamsEndingAtEveryPositionAroundTheInputMarginDecode) {
    // Short inputs whose compressed size grows a byte or so at a time, so the final codes fall at
    // every distance from the end of the data, fixed and dynamic blocks alike.
    std::mt19937 rng(8);
    Bytes text;
    for (std::size_t size = 0; size <= 400; ++size) {
        SCOPED_TRACE(size);
        ExpectAsZlib(ZlibDeflateRaw(text, 6));
        ExpectAsZlib(ZlibDeflateRaw(text, 6, Z_FIXED));
        ExpectAsZlib(LibdeflateRaw(text, 6));
        text.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? text.size() % 7 + 'a' : rng() % 16 + 'a'));
    }
}

// The original of every big stream: book-like text, then random bytes, then long runs and
// copies from near and far.
Bytes BigInput() {
    std::mt19937 rng(21);
    Bytes data;
    const char* words[] = {"<div class=\"section\">", "the", "reader", "</p>\n", "index", "of", "chapter"};
    while (data.size() < 400000) {
        const std::string word = words[rng() % std::size(words)];
        data.insert(data.end(), word.begin(), word.end());
        data.push_back(' ');
    }
    for (int i = 0; i < 100000; ++i) {
        data.push_back(static_cast<std::uint8_t>(rng()));
    }
    while (data.size() < 1200000) {
        if (rng() % 2 == 0) {
            data.insert(data.end(), 1 + rng() % 1000, static_cast<std::uint8_t>(rng()));
        } else {
            const std::size_t back = 1 + rng() % 32768;
            const std::size_t from = data.size() - back;
            for (std::size_t i = 0, n = 3 + rng() % 300; i < n; ++i) {
                data.push_back(data[from + i]);
            }
        }
    }
    return data;
}

TEST(InflateFastLoop, BigStreamsFromEveryEncoderLevelDecodeExactly) {
    const Bytes original = BigInput();
    const auto check = [&](const Bytes& stream) {
        const Decoded ours = InflateBytes(stream);
        ASSERT_EQ(ours.result, InflateResult::Complete);
        ASSERT_TRUE(ours.bytes == original);
        const Decoded pieces = InflateBytes(stream, 4099);
        ASSERT_EQ(pieces.result, InflateResult::Complete);
        ASSERT_TRUE(pieces.bytes == original);
    };
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE("zlib level " + std::to_string(level));
        check(ZlibDeflateRaw(original, level));
    }
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("libdeflate level " + std::to_string(level));
        check(LibdeflateRaw(original, level));
    }
}

} // namespace
} // namespace vellumark::testing
