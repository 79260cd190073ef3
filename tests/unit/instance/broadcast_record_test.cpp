/*
 * Checks the bytes of a broadcast message. It starts with a 4-byte little-endian key, followed by
 * a record: a length byte, the text padded with zeros up to offset 256, then an 8-byte double.
 * That makes 4 + 256 + 8 = 268 bytes. The tests also check that decoding refuses any other size
 * and any zero byte inside the text, and that a round trip keeps the key, text and number.
 */
#include "instance/broadcast_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vellumark::instance {
namespace {

TEST(BroadcastRecord, LayoutIsKeyThenLengthTextAndNumberAtOffset256) {
    const BroadcastBytes bytes = EncodeBroadcastMessage(58, "book/page.htm", 1.5);
    ASSERT_EQ(bytes.size(), 268u);
    EXPECT_EQ(bytes[0], 58);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    const std::uint8_t* record = bytes.data() + 4;
    // 13 is the length of "book/page.htm".
    EXPECT_EQ(record[0], 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 1), 13), "book/page.htm");
    for (std::size_t i = 14; i < 256; ++i) {
        ASSERT_EQ(record[i], 0) << "text padding at " << i;
    }
    double data = 0;
    std::memcpy(&data, record + 256, 8); // little-endian machine
    EXPECT_EQ(data, 1.5);
}

TEST(BroadcastRecord, NegativeKeyIsLittleEndianTwosComplement) {
    const BroadcastBytes bytes = EncodeBroadcastMessage(-2, "", 0);
    // -2 is 0xFFFFFFFE, stored lowest byte first.
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(DecodeBroadcastMessage(bytes)->key, -2);
}

TEST(BroadcastRecord, TextIsCutTo255Bytes) {
    const std::string longName(300, 'n');
    const BroadcastBytes bytes = EncodeBroadcastMessage(58, longName, 0);
    // A 300-byte text is stored as its first 255 bytes, with 255 as its length.
    EXPECT_EQ(bytes[4], 255);
    const auto decoded = DecodeBroadcastMessage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, longName.substr(0, 255));
}

TEST(BroadcastRecord, RoundTripKeepsEveryByteOfTheText) {
    std::string text;
    // Every byte value from 1 to 255: exactly 255 bytes, the largest text that fits, with no zero
    // byte inside.
    for (int c = 1; c < 256; ++c) {
        text.push_back(static_cast<char>(c));
    }
    const auto decoded = DecodeBroadcastMessage(EncodeBroadcastMessage(13, text, -0.25));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->key, 13);
    EXPECT_EQ(decoded->text, text);
    EXPECT_EQ(decoded->data, -0.25);
}

TEST(BroadcastRecord, RejectsWrongSizesAndZeroBytesInTheText) {
    const BroadcastBytes good = EncodeBroadcastMessage(58, "a.htm", 0);
    // A truncated record (267), a key with no record (4), nothing at all, and one extra byte (269)
    // are all refused. Only exactly 268 bytes decodes.
    EXPECT_FALSE(DecodeBroadcastMessage(std::span(good.data(), 267)));
    EXPECT_FALSE(DecodeBroadcastMessage(std::span(good.data(), 4)));
    EXPECT_FALSE(DecodeBroadcastMessage(std::span<const std::uint8_t>()));
    std::vector<std::uint8_t> longer(good.begin(), good.end());
    longer.push_back(0);
    EXPECT_FALSE(DecodeBroadcastMessage(longer));

    BroadcastBytes withZero = EncodeBroadcastMessage(58, "a.htm", 0);
    // Offset 4 + 1 + 1 is the second text byte: past the key, then the length byte, then the first
    // text byte.
    withZero[4 + 1 + 1] = 0; // "a\0htm": would name the file "a"
    EXPECT_FALSE(DecodeBroadcastMessage(withZero));
}

} // namespace
} // namespace vellumark::instance
