#pragma once

#include <string>
#include <string_view>

namespace vellumark::testing {

// Raw deflate streams (no zlib or gzip wrapper) from independent encoders.
std::string ZlibDeflateRaw(std::string_view input, int level, int strategy);
std::string LibdeflateDeflate(std::string_view input, int level);

// Text that compresses like a book's pages: words, markup, repeats at many distances.
std::string BookLikeText(std::size_t size, unsigned seed);
// Bytes that do not compress.
std::string RandomBytes(std::size_t size, unsigned seed);

} // namespace vellumark::testing
