#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumark::support {

// Books are often written on Windows, whose 8-bit code page there is Windows-1252: names, the
// configuration and page passwords may hold its bytes rather than UTF-8. The viewer works in
// UTF-8 and takes any text that is not valid UTF-8 to be Windows-1252.

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Each byte as its Windows-1252 character, in UTF-8. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as Windows
// itself maps them.
std::string Windows1252ToUtf8(std::string_view text);

// `text` unchanged when it is valid UTF-8; otherwise read as Windows-1252.
std::string TextFromWindows(std::string_view text);

// The Windows-1252 bytes of UTF-8 `text`, or nothing when it is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

} // namespace vellumark::support
