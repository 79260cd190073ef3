/*
 * Builds test input for the deflate decoder. It makes raw deflate streams from two independent
 * encoders, zlib and libdeflate, seeded text shaped like book pages, and seeded random bytes.
 * std::mt19937 is fully specified, so a given seed gives the same input on every run. Any encoder
 * failure throws std::runtime_error.
 */
#include "test_support/compressors.h"

#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <stdexcept>

namespace vellumark::testing {

std::string ZlibDeflateRaw(std::string_view input, int level, int strategy) {
    z_stream z{};
    // windowBits -15: a raw stream, as ZIP entries carry it.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // Deflate is called once with Z_FINISH, so the whole output must fit in this buffer.
    // deflateBound gives the worst case for these settings. Without the room, rc would not be
    // Z_STREAM_END and the call would throw.
    std::string out(deflateBound(&z, static_cast<uLong>(input.size())) + 64, '\0');
    // zlib's next_in is not const, but deflate only reads the input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // total_out is the number of bytes actually written, which cuts off the unused slack.
    out.resize(z.total_out);
    // The stream is ended before the result is checked, so its state is freed on the throwing path
    // too.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

std::string LibdeflateDeflate(std::string_view input, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (c == nullptr) {
        throw std::runtime_error("libdeflate_alloc_compressor failed");
    }
    std::string out(libdeflate_deflate_compress_bound(c, input.size()), '\0');
    const size_t n = libdeflate_deflate_compress(c, input.data(), input.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    // libdeflate returns 0 when the output does not fit. A buffer sized by the bound should
    // prevent that.
    if (n == 0) {
        throw std::runtime_error("libdeflate compression failed");
    }
    out.resize(n);
    return out;
}

std::string BookLikeText(std::size_t size, unsigned seed) {
    static const char* const words[] = {
        "the", "<p>",  "chapter", "viewer", "</p>\r\n", "of", "page", "<a href=", "\"index.htm\">",
        "and", "Book", "\t",      "search", "KESTRA",   "  ", "1998", "<br>",     "window"};
    std::mt19937 rng(seed);
    std::string out;
    // The longest word, "\"index.htm\">", is 12 bytes. Adding the separator and a possible random
    // byte makes 14, so one overshoot past size fits in the +16.
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[rng() % std::size(words)];
        // About one separator in 7 is a newline.
        out += rng() % 7 == 0 ? '\n' : ' ';
        if (rng() % 50 == 0) {
            // About one pass in 50 adds an arbitrary byte, so control bytes and high bytes turn up
            // in the text.
            out += static_cast<char>(rng() % 256);
        }
    }
    // The last word can run past size, so the text is cut back to exactly size.
    out.resize(size);
    return out;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        // Each byte comes from the low 8 bits of a 32-bit draw.
        c = static_cast<char>(rng() & 0xFF);
    }
    return out;
}

} // namespace vellumark::testing
