#pragma once

// Helpers shared by the decoder's tests: in-memory input and output, a bit writer for building
// deflate streams by hand, and zlib as an independent decoder to compare with.

#include "archive/inflate/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumark::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Compressed bytes from memory, holding more after the entry's data (the next entry's header in
// a real archive) so over-reading shows. Records how much was asked for and taken.
class MemoryInput : public archive::CompressedInput {
public:
    explicit MemoryInput(Bytes data, std::size_t maxPiece = SIZE_MAX)
        : data_(std::move(data)), maxPiece_(maxPiece) {}

    std::size_t Read(std::uint8_t* buf, std::size_t n) override {
        ++reads;
        largestRequest = std::max(largestRequest, n);
        const std::size_t count = std::min({n, data_.size() - taken, maxPiece_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(taken), count, buf);
        taken += count;
        return count;
    }

    std::size_t taken = 0;
    std::size_t reads = 0;
    std::size_t largestRequest = 0;

private:
    Bytes data_;
    std::size_t maxPiece_;
};

// Collects what the decoder writes, one record per Write; can refuse after a number of bytes.
class RecordingOutput : public archive::DecodedOutput {
public:
    void Write(const std::uint8_t* data, std::size_t n) override {
        if (refuseAfter && bytes.size() + n > *refuseAfter) {
            throw std::runtime_error("disk full");
        }
        writes.push_back(n);
        bytes.insert(bytes.end(), data, data + n);
    }

    Bytes bytes;
    std::vector<std::size_t> writes;
    std::optional<std::size_t> refuseAfter;
};

struct Decoded {
    archive::InflateResult result;
    Bytes bytes;
    std::vector<std::size_t> writes;
    std::size_t taken = 0;
};

// Runs our decoder on a whole stream; compressedSize is the stream's size unless given.
inline Decoded InflateBytes(const Bytes& stream, std::size_t maxPiece = SIZE_MAX) {
    MemoryInput in(stream, maxPiece);
    RecordingOutput out;
    const auto result = archive::InflateEntry(in, static_cast<std::uint32_t>(stream.size()), out);
    return {result, std::move(out.bytes), std::move(out.writes), in.taken};
}

struct ZlibOutcome {
    bool complete = false; // reached the end of the final block
    Bytes bytes;
};

// zlib's raw inflate over the whole stream: the control every comparison is made against.
inline ZlibOutcome ZlibInflateRaw(const Bytes& stream) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        throw std::runtime_error("inflateInit2 failed");
    }
    ZlibOutcome outcome;
    std::vector<std::uint8_t> chunk(65536);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int rc = Z_OK;
    do {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        outcome.bytes.insert(outcome.bytes.end(), chunk.data(), z.next_out);
    } while (rc == Z_OK && (z.avail_out == 0 || z.avail_in > 0));
    outcome.complete = rc == Z_STREAM_END;
    inflateEnd(&z);
    return outcome;
}

inline Bytes ZlibDeflateRaw(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        deflateEnd(&z);
        throw std::runtime_error("deflate did not finish");
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The canonical code of every symbol (RFC 1951, 3.2.2), most significant bit first.
inline std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::uint32_t count[16] = {};
    for (auto l : lengths) {
        ++count[l];
    }
    count[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) {
            codes[s] = next[lengths[s]]++;
        }
    }
    return codes;
}

// Builds a deflate stream field by field.
class DeflateWriter {
public:
    // A header field or extra bits: least significant bit first.
    DeflateWriter& Bits(std::uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            PutBit((value >> i) & 1);
        }
        return *this;
    }
    // A Huffman code: most significant bit first.
    DeflateWriter& Code(std::uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) {
            PutBit((code >> i) & 1);
        }
        return *this;
    }
    DeflateWriter& Symbol(const std::vector<std::uint8_t>& lengths, unsigned symbol) {
        return Code(CanonicalCodes(lengths)[symbol], lengths[symbol]);
    }
    DeflateWriter& Header(bool last, unsigned type) { return Bits(last ? 1 : 0, 1).Bits(type, 2); }
    DeflateWriter& AlignToByte() {
        while (bitCount_ % 8 != 0) {
            PutBit(0);
        }
        return *this;
    }
    DeflateWriter& Byte(std::uint8_t b) { return Bits(b, 8); }

    // Fixed code of a literal/length symbol (RFC 1951, 3.2.6).
    DeflateWriter& FixedSymbol(unsigned symbol) {
        if (symbol < 144) {
            return Code(0x30 + symbol, 8);
        }
        if (symbol < 256) {
            return Code(0x190 + symbol - 144, 9);
        }
        if (symbol < 280) {
            return Code(symbol - 256, 7);
        }
        return Code(0xC0 + symbol - 280, 8);
    }
    DeflateWriter& FixedLiterals(const std::string& text) {
        for (unsigned char c : text) {
            FixedSymbol(c);
        }
        return *this;
    }
    // A length/distance pair in the fixed codes.
    DeflateWriter& FixedMatch(unsigned length, unsigned distance) {
        const auto [ls, lextra, lbits] = LengthSymbol(length);
        FixedSymbol(ls).Bits(lextra, lbits);
        const auto [ds, dextra, dbits] = DistanceSymbol(distance);
        return Code(ds, 5).Bits(dextra, dbits);
    }
    // A dynamic block header whose code-length code gives symbols 0-15 four bits each, so every
    // code length is written as it is, without runs.
    DeflateWriter& PlainDynamicHeader(bool last, const std::vector<std::uint8_t>& literalLengths,
                                      const std::vector<std::uint8_t>& distanceLengths) {
        Header(last, 2).Bits(static_cast<std::uint32_t>(literalLengths.size() - 257), 5);
        Bits(static_cast<std::uint32_t>(distanceLengths.size() - 1), 5).Bits(19 - 4, 4);
        static const unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (unsigned symbol : kOrder) {
            Bits(symbol < 16 ? 4 : 0, 3);
        }
        for (auto l : literalLengths) {
            Code(l, 4); // with sixteen 4-bit codes, symbol s has code s
        }
        for (auto l : distanceLengths) {
            Code(l, 4);
        }
        return *this;
    }

    const Bytes& Data() const { return bytes_; }
    std::size_t BitCount() const { return bitCount_; }

    struct SymbolAndExtra {
        unsigned symbol, extra, bits;
    };
    static SymbolAndExtra LengthSymbol(unsigned length) {
        static const unsigned kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const unsigned kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        unsigned i = 28;
        while (kBase[i] > length) {
            --i;
        }
        return {257 + i, length - kBase[i], kExtra[i]};
    }
    static SymbolAndExtra DistanceSymbol(unsigned distance) {
        static const unsigned kBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        unsigned i = 29;
        while (kBase[i] > distance) {
            --i;
        }
        return {i, distance - kBase[i], i < 4 ? 0 : i / 2 - 1};
    }

private:
    void PutBit(unsigned bit) {
        if (bitCount_ % 8 == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() |= static_cast<std::uint8_t>(bit << (bitCount_ % 8));
        ++bitCount_;
    }

    Bytes bytes_;
    std::size_t bitCount_ = 0;
};

} // namespace vellumark::testing
