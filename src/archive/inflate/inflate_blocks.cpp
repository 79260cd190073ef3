// The three block types of RFC 1951, 3.2.3-3.2.7, one function each.
#include "archive/inflate/inflate_alphabets.h"
#include "archive/inflate/inflate_state.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vellumark::archive::inflate_detail {

InflateState::InflateState(CompressedInput& source, std::uint32_t compressedSize, DecodedOutput& sink)
    : in(source, compressedSize), out(sink) {
    literalLength.slots.reserve(kLiteralLengthTableSlots);
    distance.slots.reserve(kDistanceTableSlots);
    codeLength.slots.reserve(kCodeLengthTableSlots);
}

// Block header: BFINAL (1 bit), then BTYPE (2 bits).
bool InflateBlock(InflateState& s) {
    const bool last = TakeBits(s.bits, s.in, 1) != 0;
    switch (TakeBits(s.bits, s.in, 2)) {
    case 0:
        InflateStoredBlock(s);
        break;
    case 1:
        InflateFixedBlock(s);
        break;
    case 2:
        InflateDynamicBlock(s);
        break;
    default: // 3 is reserved
        FailBadData();
    }
    return last;
}

// Stored block (3.2.4): skip to a byte boundary, LEN and NLEN (16 bits each, NLEN the one's
// complement of LEN), then LEN bytes as they are.
void InflateStoredBlock(InflateState& s) {
    BitBuffer& b = s.bits;
    b.Drop(b.count % 8);
    const std::uint32_t length = TakeBits(b, s.in, 16);
    const std::uint32_t complement = TakeBits(b, s.in, 16);
    if (length != (~complement & 0xFFFF)) {
        // Not a stored block but damage: copying LEN bytes of it would only add garbage.
        FailBadData();
    }

    // The bit buffer is byte-aligned now; its whole bytes are the first data bytes.
    std::uint32_t left = length;
    while (left > 0 && b.count >= 8) {
        s.out.MakeRoom();
        *s.out.next++ = static_cast<std::uint8_t>(b.Take(8));
        --left;
    }
    if (b.count == 0) {
        // Drop the look-ahead copies of the bytes the copy below takes straight from the input.
        b.bits = 0;
    }

    while (left > 0) {
        s.out.MakeRoom();
        if (s.in.Available() == 0 && !s.in.TopUp()) {
            s.in.TakePastEnd(); // past the data the stream reads as one-bits
            *s.out.next++ = 0xFF;
            --left;
            continue;
        }
        const std::size_t n = std::min<std::size_t>({left, s.in.Available(), s.out.Room()});
        std::memcpy(s.out.next, s.in.next, n);
        s.out.next += n;
        s.in.next += n;
        left -= static_cast<std::uint32_t>(n);
    }
}

// Fixed-code block (3.2.6): codes given by the format, built once per entry.
void InflateFixedBlock(InflateState& s) {
    if (!s.fixedCodesBuilt) {
        std::array<std::uint8_t, kLiteralLengthSymbolCount> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        BuildDecodeTable(lengths, kLiteralLengthSymbols.data(), kLiteralLengthRootBits, s.fixedLiteralLength);
        // 30 five-bit codes leave 2 of 32 free; those decode as invalid distances.
        std::array<std::uint8_t, 30> distanceLengths{};
        distanceLengths.fill(5);
        BuildDecodeTable(distanceLengths, kDistanceSymbols.data(), kDistanceRootBits, s.fixedDistance);
        s.fixedCodesBuilt = true;
    }
    DecodeCodes(s, s.fixedLiteralLength, s.fixedDistance);
}

namespace {

// Reads the code lengths of a dynamic block's two codes, themselves coded with the code-length
// code (3.2.7). Repeats may run from the literal/length lengths into the distance lengths, but
// not past their end.
void ReadCodeLengths(InflateState& s, std::span<std::uint8_t> lengths) {
    BitBuffer& b = s.bits;
    const std::uint32_t* table = s.codeLength.slots.data();
    const std::uint32_t mask = (1u << s.codeLength.rootBits) - 1;
    std::size_t filled = 0;
    std::uint8_t previous = 0; // a 16 before any length repeats 0
    while (filled < lengths.size()) {
        if (b.count < kCodeLengthRootBits + 7) {
            RefillCarefully(b, s.in);
        }
        const std::uint32_t e = table[b.bits & mask];
        if (e & entry::kInvalid) {
            FailBadData();
        }
        b.Drop(entry::CodeBits(e));
        const std::uint32_t symbol = entry::Value(e);
        if (symbol < 16) {
            previous = static_cast<std::uint8_t>(symbol);
            lengths[filled++] = previous;
            continue;
        }
        std::size_t repeat;
        std::uint8_t value = 0;
        if (symbol == 16) {
            repeat = 3 + b.Take(2);
            value = previous;
        } else if (symbol == 17) {
            repeat = 3 + b.Take(3);
        } else {
            repeat = 11 + b.Take(7);
        }
        if (repeat > lengths.size() - filled) {
            FailBadData();
        }
        std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(filled), repeat, value);
        filled += repeat;
        previous = value;
    }
}

} // namespace

// Dynamic-code block (3.2.7): HLIT, HDIST, HCLEN, the code-length code, then both codes' lengths.
void InflateDynamicBlock(InflateState& s) {
    BitBuffer& b = s.bits;
    // HLIT and HDIST may name up to 288 and 32 symbols; 286, 287, 30 and 31 are rejected only
    // when one of them is actually decoded.
    const unsigned literalLengthCount = 257 + TakeBits(b, s.in, 5);
    const unsigned distanceCount = 1 + TakeBits(b, s.in, 5);
    const unsigned codeLengthCount = 4 + TakeBits(b, s.in, 4);

    std::array<std::uint8_t, kCodeLengthSymbolCount> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(TakeBits(b, s.in, 3));
    }
    if (BuildDecodeTable(codeLengthLengths, kCodeLengthSymbols.data(), kCodeLengthRootBits, s.codeLength) !=
        CodeSet::Complete) {
        FailBadData();
    }

    std::array<std::uint8_t, kLiteralLengthSymbolCount + kDistanceSymbolCount> lengths{};
    ReadCodeLengths(s, std::span(lengths.data(), literalLengthCount + distanceCount));

    // The literal/length code must be complete. The distance code may leave codes free (they
    // decode as invalid distances); with no distance codes at all, any length code is invalid.
    const auto literalLengthLengths = std::span(lengths.data(), literalLengthCount);
    const auto distanceLengths = std::span(lengths.data() + literalLengthCount, distanceCount);
    if (BuildDecodeTable(literalLengthLengths, kLiteralLengthSymbols.data(), kLiteralLengthRootBits,
                         s.literalLength) != CodeSet::Complete ||
        BuildDecodeTable(distanceLengths, kDistanceSymbols.data(), kDistanceRootBits, s.distance) ==
            CodeSet::OverSubscribed) {
        FailBadData();
    }
    DecodeCodes(s, s.literalLength, s.distance);
}

} // namespace vellumark::archive::inflate_detail
