#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark::search {

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, std::uint32_t code);

// Decodes the entity at text[i] (which is '&') into `out`: a numeric one, or one of the names
// pages commonly use. Returns the entity's length in text, or 0 (nothing appended) when it is not
// one. A control character decodes as a space.
std::size_t DecodeEntity(std::string_view text, std::size_t i, std::string& out);

} // namespace vellumark::search
