#pragma once

#include <string>
#include <string_view>

namespace vellumark::protect {

// The first line of an encrypted page, matched exactly (case and spaces count).
inline constexpr std::string_view EncryptedPageMarker = "THIS FILE IS {~ENCRYPTED~}";

// The stored bytes of a page in the encrypted format: the marker line, then every line of the plain
// page scrambled on its own (the key restarts per line), each line ending CR LF. The plain page is
// split by the page line rules (see support/text_lines.h), so what the viewer decrypts is exactly
// the page as a browser would show it after a plain-page rewrite. A line holding a control byte
// that would scramble to a carriage return or byte 26 (only bytes 0-4 and 14-17 can) cannot be
// stored in this format: std::invalid_argument names its line number.
std::string EncryptPageBytes(std::string_view plainPageBytes);

} // namespace vellumark::protect
