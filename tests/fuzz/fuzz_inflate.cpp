// Feeds raw deflate data to the decoder. Besides the sanitizers' checks: the decoder never takes
// more than the compressed size, a damaged stream leaves only whole 32 KB pieces, the input's
// piece sizes never change the outcome, and wherever zlib decodes the input as one complete
// stream ending exactly at its last byte, our bytes are zlib's bytes.
#include "archive/inflate/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vellumark::archive::InflateResult;

class PieceInput : public vellumark::archive::CompressedInput {
public:
    PieceInput(const std::uint8_t* data, std::size_t size, std::size_t piece)
        : data_(data), size_(size), piece_(piece) {}
    std::size_t Read(std::uint8_t* buf, std::size_t n) override {
        n = std::min({n, size_ - taken, piece_});
        std::memcpy(buf, data_ + taken, n);
        taken += n;
        return n;
    }
    std::size_t taken = 0;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
};

class CollectOutput : public vellumark::archive::DecodedOutput {
public:
    void Write(const std::uint8_t* data, std::size_t n) override {
        bytes.insert(bytes.end(), data, data + n);
    }
    std::vector<std::uint8_t> bytes;
};

struct Outcome {
    InflateResult result;
    std::vector<std::uint8_t> bytes;
};

Outcome Ours(const std::uint8_t* data, std::size_t size, std::size_t piece) {
    PieceInput in(data, size, piece);
    CollectOutput out;
    const InflateResult result = vellumark::archive::InflateEntry(in, static_cast<std::uint32_t>(size), out);
    if (in.taken > size || result == InflateResult::OutputError) {
        std::abort();
    }
    if (result == InflateResult::DataError && out.bytes.size() % 32768 != 0) {
        std::abort();
    }
    return {result, std::move(out.bytes)};
}

// zlib's output when it decodes the input as exactly one complete stream.
bool Zlib(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::uint8_t chunk[16384];
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        bytes.insert(bytes.end(), chunk, z.next_out);
    } while (rc == Z_OK);
    const bool complete = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return complete;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome whole = Ours(data, size, SIZE_MAX);
    const Outcome trickled = Ours(data, size, 1 + size % 7);
    if (whole.result != trickled.result || whole.bytes != trickled.bytes) {
        std::abort();
    }
    std::vector<std::uint8_t> zlibBytes;
    if (Zlib(data, size, zlibBytes)) {
        if (whole.result != InflateResult::Complete || whole.bytes != zlibBytes) {
            std::abort();
        }
    }
    return 0;
}
