#pragma once

#include <string>
#include <string_view>

namespace vellumark::support {

// The characters after the last '/', '\' or ':' of path (all of it when there is none), at most
// 255 bytes of them (cut as LeftTextAtCharBoundary cuts).
std::string FileNamePart(std::string_view path);

// Folds the ASCII letters only; every other byte stays as it is.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

std::string TrimSpaces(std::string_view text);
std::string LeftText(std::string_view text, int n);
// At most `maxBytes` bytes of `text`, never ending inside a character: when `text` is UTF-8, a
// character the cut would split is left out whole; any other text is Windows-1252, a character a
// byte, and is cut as bytes.
std::string LeftTextAtCharBoundary(std::string_view text, std::size_t maxBytes);
std::string RightText(std::string_view text, int n);

// The value of one hexadecimal digit (either letter case), or -1 for any other byte.
int HexDigitValue(char c);

} // namespace vellumark::support
