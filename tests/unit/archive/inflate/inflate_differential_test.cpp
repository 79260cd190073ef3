// Streams from independent encoders (zlib at several levels and strategies, libdeflate at its
// strongest level, stored blocks written by hand) must decode to exactly the bytes they were
// made from. The data is generated from fixed seeds, so every run checks the same streams.
#include "archive/inflate/inflate_test_support.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <random>

namespace vellumark::testing {
namespace {

using archive::InflateResult;

// English-like text: words of a small vocabulary with punctuation and line breaks.
Bytes Text(std::size_t size, std::uint32_t seed) {
    // Fourteen words, picked by rng() % 14; each is followed by a line break one time in thirteen
    // and by a space otherwise.
    static const char* kWords[] = {"the",  "book",    "viewer", "page",   "of",     "and", "<p>",
                                   "</p>", "chapter", "a",      "search", "window", "to",  "in"};
    std::mt19937 rng(seed);
    Bytes out;
    // The last word and its separator can overshoot `size`, so the resize below cuts the result to
    // exactly `size` bytes. Size 0 skips the loop and returns empty.
    while (out.size() < size) {
        const std::string word = kWords[rng() % std::size(kWords)];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(rng() % 13 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

// Binary-like: random bytes, long runs, and earlier stretches repeated from near and far.
Bytes Binary(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        // Cases 0 and 1 each come up a quarter of the time: 0 to 299 random bytes, or a run of 200
        // to 799 copies of one byte. The other half of the draws copy from earlier output.
        switch (rng() % 4) {
        case 0:
            for (unsigned n = rng() % 300; n > 0; --n) {
                out.push_back(static_cast<std::uint8_t>(rng()));
            }
            break;
        case 1:
            out.insert(out.end(), 200 + rng() % 600, static_cast<std::uint8_t>(rng()));
            break;
        default:
            // On the first pass nothing has been written yet, so the copy is skipped and the loop
            // draws again.
            if (!out.empty()) {
                // `back` is 1 to min(size, 32768), so every copy stays within the largest distance
                // a deflate match can reach. When `n` exceeds `back`, the copy reads bytes it has
                // just appended, as an overlapping match does. For example, back 1 and n 5 repeats
                // the last byte five times.
                const std::size_t back = 1 + rng() % std::min<std::size_t>(out.size(), 32768);
                const std::size_t from = out.size() - back;
                for (unsigned n = 3 + rng() % 400, i = 0; i < n; ++i) {
                    out.push_back(out[from + i]);
                }
            }
        }
    }
    out.resize(size);
    return out;
}

// Random bytes followed by copies of themselves exactly 32768 bytes later.
Bytes Distance32768(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    // The first min(size, 32768) bytes are random. For sizes up to 32768 nothing is repeated, and
    // the loop below never runs.
    Bytes out(std::min<std::size_t>(size, 32768));
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    while (out.size() < size) {
        // This only runs once `out` already holds 32768 bytes, so the index cannot go below zero.
        out.push_back(out[out.size() - 32768]);
    }
    return out;
}

Bytes LibdeflateRaw(const Bytes& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    // The buffer is sized by libdeflate's bound for this input, then cut down to the length the
    // compressor reports.
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    const std::size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    out.resize(n);
    return out;
}

// Stored blocks of at most `blockSize` bytes, written by hand (zlib picks its own sizes).
Bytes StoredBlocks(const Bytes& data, std::size_t blockSize) {
    DeflateWriter w;
    std::size_t at = 0;
    // do/while, so empty data still gets one final stored block of length 0. For example, 300000
    // bytes in 40000-byte blocks gives seven full blocks and a final one of 20000.
    do {
        const std::size_t n = std::min(blockSize, data.size() - at);
        // The block is final when it reaches the end of the data. The second argument 0 is the
        // stored block type, whose length fields must start on a byte boundary.
        w.Header(at + n == data.size(), 0).AlignToByte();
        // LEN, then NLEN, its 16-bit one's complement. A block of 40000 bytes fits in LEN's 16
        // bits.
        w.Bits(static_cast<std::uint32_t>(n), 16).Bits(static_cast<std::uint32_t>(~n & 0xFFFF), 16);
        for (std::size_t i = 0; i < n; ++i) {
            w.Byte(data[at + i]);
        }
        at += n;
    } while (at < data.size());
    return w.Data();
}

struct Encoder {
    const char* name;
    std::function<Bytes(const Bytes&)> encode;
};

// gtest prints the encoder's name in failure messages instead of dumping the struct.
void PrintTo(const Encoder& c, std::ostream* os) {
    *os << c.name;
}

// zlib0 yields stored blocks sized by zlib, while stored40000 sets the block sizes itself. The
// strategy variants force filtered, Huffman-only, run-length and fixed-code output.
std::vector<Encoder> Encoders() {
    return {
        {"zlib1", [](const Bytes& d) { return ZlibDeflateRaw(d, 1); }},
        {"zlib6", [](const Bytes& d) { return ZlibDeflateRaw(d, 6); }},
        {"zlib9", [](const Bytes& d) { return ZlibDeflateRaw(d, 9); }},
        {"zlib6Filtered", [](const Bytes& d) { return ZlibDeflateRaw(d, 6, Z_FILTERED); }},
        {"zlib6HuffmanOnly", [](const Bytes& d) { return ZlibDeflateRaw(d, 6, Z_HUFFMAN_ONLY); }},
        {"zlib6Rle", [](const Bytes& d) { return ZlibDeflateRaw(d, 6, Z_RLE); }},
        {"zlib6Fixed", [](const Bytes& d) { return ZlibDeflateRaw(d, 6, Z_FIXED); }},
        {"zlib0", [](const Bytes& d) { return ZlibDeflateRaw(d, 0); }},
        {"libdeflate12", [](const Bytes& d) { return LibdeflateRaw(d, 12); }},
        {"stored40000", [](const Bytes& d) { return StoredBlocks(d, 40000); }},
    };
}

struct DataKind {
    const char* name;
    Bytes (*make)(std::size_t, std::uint32_t);
};

const DataKind kKinds[] = {{"text", Text}, {"binary", Binary}, {"distance32768", Distance32768}};
// The sizes cover empty and one-byte input, the 258-byte longest match, both sides of the
// 32768-byte window, and sizes well past it.
const std::size_t kSizes[] = {0, 1, 258, 32767, 32768, 32769, 131072 - 100, 300000};

class InflateDifferentialTest : public ::testing::TestWithParam<Encoder> {};

TEST_P(InflateDifferentialTest, EveryByteMatchesTheOriginal) {
    const Encoder& encoder = GetParam();
    // `seed` goes up once per data set, so the 3 kinds times 8 sizes use seeds 1 to 24, the same
    // for every encoder.
    std::uint32_t seed = 1;
    for (const DataKind& kind : kKinds) {
        for (std::size_t size : kSizes) {
            SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(size) + " bytes");
            const Bytes original = kind.make(size, seed++);
            const Bytes stream = encoder.encode(original);

            const Decoded ours = InflateBytes(stream);
            ASSERT_EQ(ours.result, InflateResult::Complete);
            ASSERT_EQ(ours.bytes.size(), original.size());
            ASSERT_TRUE(ours.bytes == original);
            EXPECT_LE(ours.taken, stream.size());
            // Every write except the last must be a whole multiple of 32768 bytes. Only the final
            // write may be short.
            for (std::size_t i = 0; i + 1 < ours.writes.size(); ++i) {
                EXPECT_EQ(ours.writes[i] % 32768, 0u) << "write " << i;
            }
            // Input that arrives in odd small pieces takes the careful paths at every boundary.
            const Decoded pieces = InflateBytes(stream, 1 + seed % 97);
            ASSERT_EQ(pieces.result, InflateResult::Complete);
            ASSERT_TRUE(pieces.bytes == original);
        }
    }
}

// The lambda names each instantiation after its encoder, for example
// Encoders/InflateDifferentialTest.EveryByteMatchesTheOriginal/zlib9.
INSTANTIATE_TEST_SUITE_P(Encoders, InflateDifferentialTest, ::testing::ValuesIn(Encoders()),
                         [](const ::testing::TestParamInfo<Encoder>& info) { return info.param.name; });

TEST(InflateDifferential, RunsOf258AndLongerDecode) {
    // There are 64 runs of 258 + 37·i bytes, cycling through 'a', 'b' and 'c', so neighbouring
    // runs differ. The longest is 258 + 63·37 = 2589 bytes, more than one 258-byte match can
    // cover.
    Bytes data;
    for (int i = 0; i < 64; ++i) {
        data.insert(data.end(), 258 + static_cast<std::size_t>(i) * 37,
                    static_cast<std::uint8_t>('a' + i % 3));
    }
    for (int level : {1, 6, 9}) {
        const Decoded ours = InflateBytes(ZlibDeflateRaw(data, level, Z_RLE));
        ASSERT_EQ(ours.result, InflateResult::Complete);
        EXPECT_TRUE(ours.bytes == data) << "level " << level;
    }
}

} // namespace
} // namespace vellumark::testing
