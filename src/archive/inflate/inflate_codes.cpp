// Decoding the compressed data of a Huffman block (RFC 1951, 3.2.5): literals, and length and
// distance pairs copied from the output already made. Two loops share the work: a fast one that
// runs while at least EntryInput::kFastMargin input bytes are in hand (so refills load whole
// words without checks), and a careful one that decodes one code at a time near the end of the
// entry's data, where the stream may run out and reads on as one-bits.
#include "archive/inflate/inflate_alphabets.h"
#include "archive/inflate/inflate_state.h"

#include <cstring>

namespace vellumark::archive::inflate_detail {

namespace {

// Copies `length` bytes from `distance` bytes back, front to back, so an overlapping copy
// repeats the latest bytes (RFC 1951, 3.2.3). Where the source stays 16 bytes behind, 16 bytes
// at a time; 8 where it stays 8 behind; a run of one byte as whole words of it. Every way moves
// at least one chunk before any test (most matches are short), so it may write up to 15 bytes
// past the end, into bytes not yet decoded or the window's slack.
inline std::uint8_t* CopyMatch(std::uint8_t* to, std::uint32_t distance, std::uint32_t length) {
    const std::uint8_t* from = to - distance;
    std::uint8_t* const end = to + length;
    if (distance >= 16) {
        do {
            std::uint8_t chunk[16];
            std::memcpy(chunk, from, 16);
            std::memcpy(to, chunk, 16);
            from += 16;
            to += 16;
        } while (to < end);
    } else if (distance >= 8) {
        do {
            std::uint64_t word;
            std::memcpy(&word, from, 8);
            std::memcpy(to, &word, 8);
            from += 8;
            to += 8;
        } while (to < end);
    } else if (distance == 1) {
        const std::uint64_t word = from[0] * std::uint64_t{0x0101010101010101};
        do {
            std::memcpy(to, &word, 8);
            std::memcpy(to + 8, &word, 8);
            to += 16;
        } while (to < end);
    } else {
        do {
            *to++ = *from++;
        } while (to < end);
    }
    return end;
}

// Looks a code up, following a link into a subtable (whose root bits it drops). The entry's own
// bits are left for the caller to drop.
inline std::uint32_t LookUp(const std::uint32_t* table, std::uint32_t rootMask, BitBuffer& b) {
    std::uint32_t e = table[b.bits & rootMask];
    if (e & entry::kLink) {
        b.Drop(entry::CodeBits(e));
        e = table[entry::Value(e) + b.Peek(entry::ExtraBits(e))];
    }
    return e;
}

std::uint32_t RootMask(const DecodeTable& t) {
    return (1u << t.rootBits) - 1;
}

// Decodes codes while enough input is in hand and the output has not reached the pieces' end
// (each step then ends within the overflow after it).
// Works on local copies of the cursors so the compiler can keep them in registers; they go back
// into `s` on every exit. Result: true at the block's end-of-block code.
bool DecodeFast(InflateState& s, const DecodeTable& literalLength, const DecodeTable& distance) {
    BitBuffer b = s.bits;
    const std::uint8_t* in = s.in.next;
    const std::uint8_t* const inLimit = s.in.end - EntryInput::kFastMargin;
    std::uint8_t* out = s.out.next;
    std::uint8_t* const outLimit = s.out.PiecesEnd();
    const std::uint8_t* const oldest = s.out.oldest;
    // Every literal/length and distance table has the same root width, so the masks are constants
    // and leave their registers to the cursors.
    const std::uint32_t* const lengthTable = literalLength.slots.data();
    constexpr std::uint32_t lengthMask = (1u << kLiteralLengthRootBits) - 1;
    const std::uint32_t* const distanceTable = distance.slots.data();
    constexpr std::uint32_t distanceMask = (1u << kDistanceRootBits) - 1;

    bool endOfBlock = false;
    bool bad = false;
    while (in <= inLimit && out < outLimit) {
        RefillFromWord(b, in);
        std::uint32_t e = LookUp(lengthTable, lengthMask, b);
        if (e & entry::kLiteral) {
            // Literals come in runs; two more fit in the bits already held (3 x 15 <= 56).
            b.Drop(entry::CodeBits(e));
            *out++ = static_cast<std::uint8_t>(entry::Value(e));
            e = LookUp(lengthTable, lengthMask, b);
            if (e & entry::kLiteral) {
                b.Drop(entry::CodeBits(e));
                *out++ = static_cast<std::uint8_t>(entry::Value(e));
                e = LookUp(lengthTable, lengthMask, b);
                if (e & entry::kLiteral) {
                    b.Drop(entry::CodeBits(e));
                    *out++ = static_cast<std::uint8_t>(entry::Value(e));
                    continue;
                }
            }
            RefillFromWord(b, in);
        }
        if (e & (entry::kEndOfBlock | entry::kInvalid)) {
            endOfBlock = (e & entry::kEndOfBlock) != 0;
            bad = !endOfBlock;
            b.Drop(entry::CodeBits(e));
            break;
        }
        const std::uint32_t length = entry::Value(e) + entry::ExtraValue(b.bits, e);
        b.Drop(entry::CodeBits(e));

        e = LookUp(distanceTable, distanceMask, b);
        if (e & entry::kInvalid) {
            bad = true;
            break;
        }
        const std::uint32_t back = entry::Value(e) + entry::ExtraValue(b.bits, e);
        b.Drop(entry::CodeBits(e));
        if (back > static_cast<std::size_t>(out - oldest)) {
            bad = true;
            break;
        }
        out = CopyMatch(out, back, length);
    }

    s.bits = b;
    s.in.next = in;
    s.out.next = out;
    if (bad) {
        FailBadData();
    }
    return endOfBlock;
}

// Decodes one code with byte-at-a-time refills. Result: true at the end-of-block code.
bool DecodeCarefully(InflateState& s, const DecodeTable& literalLength, const DecodeTable& distance) {
    BitBuffer& b = s.bits;
    RefillCarefully(b, s.in);
    std::uint32_t e = LookUp(literalLength.slots.data(), RootMask(literalLength), b);
    if (e & entry::kInvalid) {
        FailBadData();
    }
    if (e & entry::kLiteral) {
        b.Drop(entry::CodeBits(e));
        *s.out.next++ = static_cast<std::uint8_t>(entry::Value(e));
        return false;
    }
    if (e & entry::kEndOfBlock) {
        b.Drop(entry::CodeBits(e));
        return true;
    }
    const std::uint32_t length = entry::Value(e) + entry::ExtraValue(b.bits, e);
    b.Drop(entry::CodeBits(e));

    e = LookUp(distance.slots.data(), RootMask(distance), b);
    if (e & entry::kInvalid) {
        FailBadData();
    }
    const std::uint32_t back = entry::Value(e) + entry::ExtraValue(b.bits, e);
    b.Drop(entry::CodeBits(e));
    if (back > static_cast<std::size_t>(s.out.next - s.out.oldest)) {
        FailBadData();
    }
    s.out.next = CopyMatch(s.out.next, back, length);
    return false;
}

} // namespace

void DecodeCodes(InflateState& s, const DecodeTable& literalLength, const DecodeTable& distance) {
    for (;;) {
        s.out.MakeRoom();
        if (s.in.Available() < EntryInput::kFastMargin) {
            s.in.TopUp();
        }
        const bool endOfBlock = s.in.Available() >= EntryInput::kFastMargin
                                    ? DecodeFast(s, literalLength, distance)
                                    : DecodeCarefully(s, literalLength, distance);
        if (endOfBlock) {
            return;
        }
    }
}

} // namespace vellumark::archive::inflate_detail
