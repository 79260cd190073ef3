// What reaches the output when a stream is damaged part way, and what the decoder takes from
// its input.
#include "archive/inflate/inflate_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace vellumark::testing {
namespace {

using archive::InflateResult;

// Same seed, same bytes. The first 101 bytes are letters 'a' to 't'; after that about one byte in
// three copies a byte 1 to 100 back (at i = 150, from an index in 50..149), so deflate finds
// repeats as well as literals.
Bytes Noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Text-like bytes with repeats, so zlib uses matches as well as literals.
        out[i] = (i > 100 && rng() % 3 == 0) ? out[i - 1 - rng() % 100]
                                             : static_cast<std::uint8_t>('a' + rng() % 20);
    }
    return out;
}

// zlib's deflate of `data` up to a sync flush: every byte decodable, no final block yet.
Bytes SyncFlushed(const Bytes& data, int strategy) {
    // Raw deflate, window bits -15, at level 6. The sync flush ends the output with an empty
    // stored block, so the prefix stops on a byte boundary and appended damage starts a fresh
    // block header. The buffer is deflateBound plus 64 bytes, trimmed to total_out afterwards.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, strategy);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// An empty bytes field leaves the sync-flushed prefix as the whole stream, so no final block ever
// arrives.
struct Damage {
    const char* name;
    Bytes bytes; // appended after the good, byte-aligned part
};

// Each damage is a final block that fails at once: an undefined block type, a literal/length
// symbol past 285, distance symbol 30 after length symbol 257, and a stored block whose NLEN 5 is
// not the complement of LEN 5.
std::vector<Damage> Damages() {
    return {
        {"block type 3", DeflateWriter().Header(true, 3).Data()},
        {"symbol 286", DeflateWriter().Header(true, 1).FixedSymbol(286).Data()},
        {"distance 30", DeflateWriter().Header(true, 1).FixedSymbol(257).Code(30, 5).Data()},
        {"NLEN mismatch", DeflateWriter().Header(true, 0).AlignToByte().Bits(5, 16).Bits(5, 16).Data()},
        {"nothing: the data just stops", {}},
    };
}

// Expected output is the good data cut to whole 32768-byte pieces: 70000 gives 65536, 32767 gives
// 0, 131077 gives 131072. Every Write size must be a multiple of 32768, so a partial last piece is
// never flushed on error. The three strategies give matches, literals only, and fixed codes.
TEST(InflateErrorPrefix, OnlyWholePiecesDecodedBeforeTheDamageAreWritten) {
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY, Z_FIXED}) {
        for (std::size_t good : {0, 100, 32767, 32768, 32769, 70000, 131072 - 100, 131072 + 5, 200000}) {
            const Bytes data = Noise(good, static_cast<std::uint32_t>(good));
            const Bytes prefix = SyncFlushed(data, strategy);
            for (const Damage& damage : Damages()) {
                SCOPED_TRACE(std::string(damage.name) + " after " + std::to_string(good) +
                             " bytes, strategy " + std::to_string(strategy));
                Bytes stream = prefix;
                stream.insert(stream.end(), damage.bytes.begin(), damage.bytes.end());

                const Decoded ours = InflateBytes(stream);
                EXPECT_EQ(ours.result, InflateResult::DataError);
                const std::size_t whole = good / 32768 * 32768;
                ASSERT_EQ(ours.bytes.size(), whole);
                EXPECT_TRUE(std::equal(ours.bytes.begin(), ours.bytes.end(), data.begin()));
                for (std::size_t w : ours.writes) {
                    EXPECT_EQ(w % 32768, 0u);
                }
            }
        }
    }
}

// Read least significant bit first, 0x07 is BFINAL 1 followed by BTYPE 3.
TEST(InflateErrorPrefix, AnErrorAfter70000GoodBytesLeaves65536) {
    const Bytes data = Noise(70000, 7);
    Bytes stream = SyncFlushed(data, Z_DEFAULT_STRATEGY);
    stream.push_back(0x07); // final block of type 3
    const Decoded ours = InflateBytes(stream);
    EXPECT_EQ(ours.result, InflateResult::DataError);
    EXPECT_EQ(ours.bytes.size(), 65536u);
}

// RecordingOutput throws once a Write would pass 65536 bytes, and InflateEntry must report that as
// OutputError. The refused Write records nothing, so at most 65536 bytes remain.
TEST(InflateOutput, ARefusedWriteEndsTheEntryAsAnOutputError) {
    const Bytes data = Noise(200000, 3);
    const Bytes stream = ZlibDeflateRaw(data, 6);
    MemoryInput in(stream);
    RecordingOutput out;
    out.refuseAfter = 65536;
    EXPECT_EQ(archive::InflateEntry(in, static_cast<std::uint32_t>(stream.size()), out),
              archive::InflateResult::OutputError);
    EXPECT_LE(out.bytes.size(), 65536u);
}

// The bytes after the stream start like a local file header; taken staying within the stream size
// shows none were read. At least one request must ask for 32768 bytes or more, and reads stay
// within one per 32768 bytes of stream plus two.
TEST(InflateInput, NeverTakesMoreThanTheCompressedSizeAndReadsLargePieces) {
    const Bytes data = Noise(500000, 11);
    const Bytes stream = ZlibDeflateRaw(data, 6);
    Bytes withNextHeader = stream;
    withNextHeader.insert(withNextHeader.end(), {'P', 'K', 3, 4, 20, 0, 2, 0, 8, 0});

    MemoryInput in(withNextHeader);
    RecordingOutput out;
    EXPECT_EQ(archive::InflateEntry(in, static_cast<std::uint32_t>(stream.size()), out),
              InflateResult::Complete);
    EXPECT_TRUE(out.bytes == data);
    EXPECT_LE(in.taken, stream.size());
    EXPECT_GE(in.largestRequest, 32768u);
    EXPECT_LE(in.reads, stream.size() / 32768 + 2);
}

// Compressed sizes from 0 up to 20 bytes short of the stream must end in DataError, take no more
// than that size, and write only a prefix of the data.
TEST(InflateInput, ACompressedSizeCutShortIsTheEndOfTheData) {
    const Bytes data = Noise(100000, 5);
    const Bytes stream = ZlibDeflateRaw(data, 6);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, stream.size() / 2, stream.size() - 20}) {
        SCOPED_TRACE(size);
        MemoryInput in(stream);
        RecordingOutput out;
        const auto result = archive::InflateEntry(in, static_cast<std::uint32_t>(size), out);
        EXPECT_EQ(result, InflateResult::DataError);
        EXPECT_LE(in.taken, size);
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), data.begin()));
    }
}

// MemoryInput returns 0 once its data runs out, 1000 bytes before the claimed size, and the stream
// has already reached the end of its final block, so the result is Complete.
TEST(InflateInput, ASourceThatRunsDryEarlyIsTheEndOfTheData) {
    const Bytes data = Noise(100000, 9);
    Bytes stream = ZlibDeflateRaw(data, 6);
    const std::uint32_t claimed = static_cast<std::uint32_t>(stream.size() + 1000); // more than there is
    MemoryInput in(stream);
    RecordingOutput out;
    EXPECT_EQ(archive::InflateEntry(in, claimed, out), InflateResult::Complete);
    EXPECT_TRUE(out.bytes == data);
}

// The block is not final and the stream stops right after its header, so whatever bits the decoder
// sees past the end, it must end with DataError and write nothing.
TEST(InflateInput, OneBitsPastTheEndAreBoundedWhateverTheTables) {
    // A dynamic block whose all-ones code is a literal would write without end on 1-bits alone.
    std::vector<std::uint8_t> literals(257, 0);
    literals[255] = 1; // code 1: literal 255
    literals[256] = 1; // code 0: end of block
    DeflateWriter w;
    w.PlainDynamicHeader(false, literals, {0});
    const Bytes stream = w.Data();
    const Decoded ours = InflateBytes(stream);
    EXPECT_EQ(ours.result, InflateResult::DataError);
    EXPECT_TRUE(ours.bytes.empty());
}

} // namespace
} // namespace vellumark::testing
