#pragma once

#include <cstdint>
#include <string>

namespace vellumark::testing {

// The pattern search as its results are defined (books are found inside a viewer by the offsets
// this walk gives, so the fast search must not differ by a byte): 255-byte reads, exact first and lower case
// for the rest of the call once a window holds no exact occurrence, the next window starting 255 - L bytes
// later, and only a window's first occurrence counted. The real search reads large blocks and must give the
// same answer for every file, pattern and n.
std::int64_t ReferenceFindPattern(const std::string& path, std::string pattern, std::int32_t n);

} // namespace vellumark::testing
