#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace vellumark::archive {

// Where the decoder takes an entry's compressed bytes from. Read returns the number of bytes
// placed in buf (0 at the end of the data or on a read failure).
class CompressedInput {
public:
    virtual ~CompressedInput() = default;
    virtual std::size_t Read(std::uint8_t* buf, std::size_t n) = 0;
};

// Where decoded bytes go. Write throws (std::runtime_error or std::system_error) when the bytes
// cannot be written.
class DecodedOutput {
public:
    virtual ~DecodedOutput() = default;
    virtual void Write(const std::uint8_t* data, std::size_t n) = 0;
};

// Thrown by a CompressedInput or a DecodedOutput whose caller has called the work off (the viewer
// is ending): the decoding ends at once, with nothing more written.
struct DecodingStopped : std::runtime_error {
    DecodingStopped() : std::runtime_error("decoding stopped") {}
};

enum class InflateResult {
    Complete,    // the final block ended
    DataError,   // a decoding error ended the entry
    OutputError, // the output refused bytes
    Stopped,     // the input or the output threw DecodingStopped
};

// Decodes one entry's deflate stream (RFC 1951). Takes at most compressedSize bytes from `in`.
// Decoded bytes reach `out` in whole 32768-byte pieces (one Write may carry several), and the rest
// when the final block ends; when a decoding error ends the entry, `out` has received exactly the
// whole 32768-byte pieces decoded before the error and nothing after.
InflateResult InflateEntry(CompressedInput& in, std::uint32_t compressedSize, DecodedOutput& out);

} // namespace vellumark::archive
