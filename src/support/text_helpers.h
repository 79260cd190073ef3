#pragma once

#include <string>
#include <string_view>

namespace vellumark::support {

// The characters after the last '/', '\' or ':' of path (all of it when there is none), at most
// 255 characters.
std::string FileNamePart(std::string_view path);

// Folds the ASCII letters only; every other byte stays as it is.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

std::string TrimSpaces(std::string_view text);
std::string LeftText(std::string_view text, int n);
// At most `maxBytes` bytes of `text`, never ending inside a UTF-8 character: a character the cut
// would split is left out whole. Bytes that are not UTF-8 (a Latin-1 caption) are cut as bytes.
std::string LeftTextAtCharBoundary(std::string_view text, std::size_t maxBytes);
std::string RightText(std::string_view text, int n);

// The value of one hexadecimal digit (either letter case), or -1 for any other byte.
int HexDigitValue(char c);

} // namespace vellumark::support
