// The match copy on its own: every way it takes (one-byte runs, periods of 2 to 7 bytes, sources 8
// to 15 and 16 or more bytes behind) must give what a byte-at-a-time copy gives, and must not
// write further past the match than kCopyOverrun.
#include "archive/inflate/inflate_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vellumark::testing {
namespace {

using archive::inflate_detail::CopyMatch;
using archive::inflate_detail::kCopyOverrun;

constexpr std::uint8_t kUntouched = 0xEE;

TEST(InflateMatchCopy, EveryDistanceAndLengthCopiesAsBytesWouldAndStaysWithinItsOverrun) {
    const std::uint32_t distances[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,
                                       15, 16, 17, 23, 31, 32, 33, 47, 48, 49, 64, 100, 258, 32768};
    const std::uint32_t lengths[] = {3,  4,  5,  6,  7,  8,  9,  14, 15, 16,  17,  23,  24, 31,
                                     32, 33, 45, 47, 48, 49, 63, 64, 65, 100, 255, 257, 258};
    for (std::uint32_t distance : distances) {
        for (std::uint32_t length : lengths) {
            SCOPED_TRACE("distance " + std::to_string(distance) + ", length " + std::to_string(length));
            // History of `distance` distinct-looking bytes, then the match, then guard bytes.
            std::vector<std::uint8_t> buffer(distance + length + kCopyOverrun + 64, kUntouched);
            for (std::uint32_t i = 0; i < distance; ++i) {
                buffer[i] = static_cast<std::uint8_t>(i * 37 + 11);
            }
            std::vector<std::uint8_t> expected = buffer;
            for (std::uint32_t i = 0; i < length; ++i) {
                expected[distance + i] = expected[i];
            }

            std::uint8_t* const to = buffer.data() + distance;
            ASSERT_EQ(CopyMatch(to, distance, length), to + length);
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + distance + length, expected.begin()));
            for (std::size_t i = distance + length + kCopyOverrun; i < buffer.size(); ++i) {
                ASSERT_EQ(buffer[i], kUntouched)
                    << "written " << i - distance - length << " bytes past the end";
            }
        }
    }
}

} // namespace
} // namespace vellumark::testing
