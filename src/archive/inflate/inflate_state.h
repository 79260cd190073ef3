#pragma once

#include "archive/inflate/inflate_bits.h"
#include "archive/inflate/inflate_huffman.h"
#include "archive/inflate/inflate_input.h"
#include "archive/inflate/inflate_output.h"

namespace vellumark::archive::inflate_detail {

// Everything one entry's decoding works on. Made afresh for every entry: nothing carries over.
struct InflateState {
    InflateState(CompressedInput& source, std::uint32_t compressedSize, DecodedOutput& sink);

    EntryInput in;    // compressed bytes in hand
    BitBuffer bits;   // bits taken from `in` and not yet used
    OutputWindow out; // decoded bytes with their 32 KB of history

    // The current dynamic block's codes.
    DecodeTable literalLength;
    DecodeTable distance;
    DecodeTable codeLength;

    // The fixed codes, built by the entry's first fixed-code block and kept for the others.
    DecodeTable fixedLiteralLength;
    DecodeTable fixedDistance;
    bool fixedCodesBuilt = false;
};

// One block (RFC 1951, 3.2.3); result: whether it was the last one.
bool InflateBlock(InflateState& s);
void InflateStoredBlock(InflateState& s);
void InflateFixedBlock(InflateState& s);
void InflateDynamicBlock(InflateState& s);

// Decodes literal/length and distance codes up to the block's end-of-block code.
void DecodeCodes(InflateState& s, const DecodeTable& literalLength, const DecodeTable& distance);

} // namespace vellumark::archive::inflate_detail
