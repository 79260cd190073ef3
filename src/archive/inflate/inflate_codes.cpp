// Decoding the compressed data of a Huffman block (RFC 1951, 3.2.5): literals, and length and
// distance pairs copied from the output already made. Two loops share the work: a fast one that
// runs while at least EntryInput::kFastMargin input bytes are in hand and the output has not
// reached its pieces' end (so refills load whole words and steps write without checks), and a
// careful one that decodes one code at a time near the end of the entry's data, where the stream
// may run out and reads on as one-bits.
#include "archive/inflate/inflate_alphabets.h"
#include "archive/inflate/inflate_match.h"
#include "archive/inflate/inflate_state.h"

#include <cassert>

namespace vellumark::archive::inflate_detail {

namespace {

static_assert(kCopyOverrun <= OutputWindow::kSlack, "a match copy's overrun must stay in the buffer");

// Looks a code up, following a link into a subtable (whose root bits it drops). The entry's own
// bits are left for the caller to drop.
inline std::uint32_t LookUp(const std::uint32_t* table, std::uint32_t rootMask, BitBuffer& b) {
    std::uint32_t e = table[b.bits & rootMask];
    if (e & entry::kLink) {
        b.Drop(entry::CodeBits(e));
        e = table[entry::Value(e) + b.Peek(entry::SubtableBits(e))];
    }
    return e;
}

std::uint32_t RootMask(const DecodeTable& t) {
    return (1u << t.rootBits) - 1;
}

// The fast loop's bit budget. A word refill leaves at least BitBuffer::kRefilledAtLeast (56) bits,
// and a step never looks at more than those without refilling:
//  - a literal found in the root table takes at most kLiteralLengthRootBits (11) bits; a step
//    takes up to three of them and then looks the next code up: 4 x 11 = 44 bits;
//  - two of them, then a code through a subtable (11 root bits, then at most 4 code bits and 5
//    extra bits) and the distance's root lookup: 2 x 11 + 11 + 9 + 8 = 50 bits;
//  - the step refills before the distance (always: a test costs more than it saves), which then
//    takes at most 15 code and 13 extra bits before the next literal/length lookup: 28 + 11 bits.
static_assert(3 * kLiteralLengthRootBits + kLiteralLengthRootBits <= BitBuffer::kRefilledAtLeast);
static_assert(2 * kLiteralLengthRootBits + kLiteralLengthRootBits +
                  (kMaxCodeLength - kLiteralLengthRootBits) + 5 + kDistanceRootBits <=
              BitBuffer::kRefilledAtLeast);
static_assert(kMaxCodeLength + 13 + kLiteralLengthRootBits <= BitBuffer::kRefilledAtLeast);

// Decodes codes while enough input is in hand and the output has not reached the pieces' end
// (each step then ends within the overflow after it). The input margin is a checked fact: debug
// builds assert at every word refill that its 8 bytes are in hand; release builds compile the
// checks out, so they cost the decoder nothing there. The next literal/length entry is looked up
// before the refill and the match copy that precede its use, so its load overlaps them.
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
    assert(WordInHand(in, s.in.end));
    RefillFromWord(b, in);
    std::uint32_t e = lengthTable[b.bits & lengthMask];
    do {
        // The bits as they stood where the current code began: its extra bits are read from them.
        std::uint64_t atCode = b.bits;
        b.Drop(entry::CodeBits(e));
        if (e & entry::kLiteral) {
            // Literals come in runs: two more fit in the bits already held.
            std::uint32_t literal = entry::Value(e);
            e = lengthTable[b.bits & lengthMask];
            atCode = b.bits;
            b.Drop(entry::CodeBits(e));
            *out++ = static_cast<std::uint8_t>(literal);
            if (e & entry::kLiteral) {
                literal = entry::Value(e);
                e = lengthTable[b.bits & lengthMask];
                atCode = b.bits;
                b.Drop(entry::CodeBits(e));
                *out++ = static_cast<std::uint8_t>(literal);
                if (e & entry::kLiteral) {
                    literal = entry::Value(e);
                    e = lengthTable[b.bits & lengthMask];
                    assert(WordInHand(in, s.in.end));
                    RefillFromWord(b, in);
                    *out++ = static_cast<std::uint8_t>(literal);
                    continue;
                }
            }
        }
        if (e & entry::kExceptional) {
            if (!(e & entry::kLink)) {
                endOfBlock = (e & entry::kEndOfBlock) != 0;
                bad = !endOfBlock;
                break;
            }
            // A long code: its root bits are gone, the subtable resolves the rest.
            e = lengthTable[entry::Value(e) + b.Peek(entry::SubtableBits(e))];
            atCode = b.bits;
            b.Drop(entry::CodeBits(e));
            if (e & entry::kLiteral) {
                const std::uint32_t literal = entry::Value(e);
                e = lengthTable[b.bits & lengthMask];
                assert(WordInHand(in, s.in.end));
                RefillFromWord(b, in);
                *out++ = static_cast<std::uint8_t>(literal);
                continue;
            }
            if (e & entry::kExceptional) {
                endOfBlock = (e & entry::kEndOfBlock) != 0;
                bad = !endOfBlock;
                break;
            }
        }
        const std::uint32_t length = entry::Value(e) + entry::ExtraValue(atCode, e);

        // The distance's root entry needs no more bits than are held, and the refill after its
        // lookup leaves those bits as they are.
        e = distanceTable[b.bits & distanceMask];
        assert(WordInHand(in, s.in.end));
        RefillFromWord(b, in);
        if (e & entry::kExceptional) {
            if (!(e & entry::kLink)) {
                bad = true;
                break;
            }
            b.Drop(entry::CodeBits(e));
            e = distanceTable[entry::Value(e) + b.Peek(entry::SubtableBits(e))];
            if (e & entry::kInvalid) {
                bad = true;
                break;
            }
        }
        atCode = b.bits;
        b.Drop(entry::CodeBits(e));
        const std::uint32_t back = entry::Value(e) + entry::ExtraValue(atCode, e);
        if (back > static_cast<std::size_t>(out - oldest)) {
            bad = true;
            break;
        }
        e = lengthTable[b.bits & lengthMask];
        assert(WordInHand(in, s.in.end));
        RefillFromWord(b, in);
        out = CopyMatch(out, back, length);
    } while (in <= inLimit && out < outLimit);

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
