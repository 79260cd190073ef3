/*
 * Checks Crc32Update against zlib's crc32 over random data, both in one call and fed in random
 * pieces of 0 to 39 bytes chained through the previous result, and against the standard check
 * value for "123456789".
 */
#include "archive/crc32.h"
#include "test_support/compressors.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>

namespace vellumark::archive {
namespace {

TEST(Crc32, MatchesZlibWhateverThePieces) {
    const std::string data = testing::RandomBytes(100000, 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    std::mt19937 rng(5);
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 63u, 4096u, 100000u}) {
        SCOPED_TRACE(size);
        const auto expected = static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(size)));
        EXPECT_EQ(Crc32Update(0, bytes, size), expected);
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < size;) {
            // A zero-length piece can occur and must leave the CRC unchanged.
            const std::size_t piece = std::min<std::size_t>(size - at, rng() % 40);
            crc = Crc32Update(crc, bytes + at, piece);
            at += piece;
        }
        EXPECT_EQ(crc, expected);
    }
    EXPECT_EQ(Crc32Update(0, reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

} // namespace
} // namespace vellumark::archive
