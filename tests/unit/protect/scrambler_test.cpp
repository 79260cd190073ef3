/*
 * Checks the page scrambler. It uses a fixed 38-byte printable key, and each output byte is the
 * complement of the input byte plus a quarter of the key byte at its position. The key restarts at
 * position 0 on each call. Because the transform undoes itself, ScrambleValue and UnscrambleValue
 * are checked to give the same bytes. The stored default viewer password is checked against its
 * plain form.
 */
#include "protect/scrambler.h"

#include <gtest/gtest.h>

namespace vellumark::protect {
namespace {

// All 256 byte values in order, so each index holds its own value.
std::string EveryByteValue() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST(ProtectScramblerTest, KeyIsThirtyEightPrintableBytes) {
    const auto key = ScrambleKey();
    ASSERT_EQ(key.size(), 38u);
    for (const char c : key) {
        EXPECT_GE(static_cast<unsigned char>(c), 32u);
        EXPECT_LE(static_cast<unsigned char>(c), 126u);
    }
}

TEST(ProtectScramblerTest, OutputByteIsComplementPlusKeyQuarter) {
    const std::string input = EveryByteValue();
    const std::string output = ScrambleValue(input);
    ASSERT_EQ(output.size(), input.size());
    const auto key = ScrambleKey();
    for (std::size_t j = 0; j < input.size(); ++j) {
        // With key bytes from 32 to 126, q runs from 8 to 31; for input byte 0 at a key byte of
        // 40, q is 10 and the expected output is (255 - 0 + 10) % 256 = 9.
        const unsigned q = static_cast<unsigned char>(key[j % 38]) / 4;
        const unsigned expected = (255u - static_cast<unsigned char>(input[j]) + q) % 256u;
        ASSERT_EQ(static_cast<unsigned char>(output[j]), expected) << "byte " << j;
    }
}

TEST(ProtectScramblerTest, RoundTripsEveryByteAtEveryKeyPositionAndLength) {
    const std::string all = EveryByteValue();
    // Lengths around the key's length and its multiples, where a wrap mistake would show.
    for (std::size_t length : {0u, 1u, 37u, 38u, 39u, 75u, 76u, 77u, 256u, 1000u}) {
        for (std::size_t shift = 0; shift < 38; ++shift) {
            std::string input;
            for (std::size_t j = 0; j < length; ++j) {
                // Each shift starts the input 7 byte values further on, so the same length is
                // tried with other bytes at each key position.
                input.push_back(all[(j + shift * 7) % 256]);
            }
            SCOPED_TRACE("length " + std::to_string(length) + " shift " + std::to_string(shift));
            EXPECT_EQ(UnscrambleValue(ScrambleValue(input)), input);
            EXPECT_EQ(ScrambleValue(UnscrambleValue(input)), input);
            // Scrambling twice restores the input, since 255 - (255 - x + q) + q = x modulo 256,
            // so both directions give the same bytes.
            EXPECT_EQ(ScrambleValue(input), UnscrambleValue(input));
        }
    }
}

TEST(ProtectScramblerTest, KeyWrapsAfterThirtyEightBytesAndRestartsPerCall) {
    const std::string a(38, 'x');
    const std::string twice = ScrambleValue(a + a);
    // 38 equal bytes fill the key once, so the second 38 meet the same key positions as the first.
    EXPECT_EQ(twice.substr(0, 38), twice.substr(38));
    // Restarting per call: separate calls equal one call only when the first length is a
    // multiple of 38.
    EXPECT_EQ(ScrambleValue(a) + ScrambleValue("hello"), ScrambleValue(a + "hello"));
    // Inside "abchello", "hello" starts at key position 3, but on its own call it starts at 0.
    EXPECT_NE(ScrambleValue("abc") + ScrambleValue("hello"), ScrambleValue("abchello"));
}

TEST(ProtectScramblerTest, PrintableTextScramblesToHighBytesOnly) {
    std::string printable;
    for (int round = 0; round < 3; ++round) {
        for (int c = 32; c <= 126; ++c) {
            printable.push_back(static_cast<char>(c));
        }
    }
    // Printable bytes 32 to 126 with q from 8 to 31 give 255 - 126 + 8 = 137 at the lowest and 255
    // - 32 + 31 = 254 at the highest.
    for (const char c : ScrambleValue(printable)) {
        EXPECT_GE(static_cast<unsigned char>(c), 137u);
        EXPECT_LE(static_cast<unsigned char>(c), 254u);
    }
}

// Our key keeps ordinary text (tabs, line feeds, 8-bit letters) from ever scrambling into a line
// break or an end-of-text byte, so encrypted pages of any code page stay line for line.
TEST(ProtectScramblerTest, OnlyRareControlBytesCanScrambleToLineBreakOrEndOfText) {
    for (int b = 0; b < 256; ++b) {
        const bool rare = b <= 4 || (b >= 13 && b <= 17);
        if (rare) {
            continue;
        }
        // A run of 38 meets every key position once, so a byte that could land on CR or byte 26 at
        // any position would show.
        const std::string run(38, static_cast<char>(b));
        const std::string stored = ScrambleValue(run);
        EXPECT_EQ(stored.find('\r'), std::string::npos) << "byte " << b;
        EXPECT_EQ(stored.find('\x1a'), std::string::npos) << "byte " << b;
    }
}

TEST(ProtectScramblerTest, DefaultViewerPasswordMeansNoPassword) {
    // The stored form is the scrambled one, so it must differ from the plain word and unscramble
    // to it.
    const std::string stored = DefaultViewerPassword();
    EXPECT_EQ(stored.size(), 7u);
    EXPECT_NE(stored, "Brinola");
    EXPECT_EQ(UnscrambleValue(stored), "Brinola");
}

} // namespace
} // namespace vellumark::protect
