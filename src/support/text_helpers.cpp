/*
 * Byte-level string helpers: ASCII-only case folding, space trimming, left and right slices, hex
 * digit values, and file-name extraction that shortens long names without splitting a UTF-8
 * character.
 */
#include "support/text_helpers.h"

#include "support/windows_text.h"

#include <algorithm>

namespace vellumark::support {

std::string FileNamePart(std::string_view path) {
    // Windows and drive separators count too, so "C:\Books\a.htm" and "c:a.htm" both give "a.htm".
    const auto cut = path.find_last_of("/\\:");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return LeftTextAtCharBoundary(name, 255);
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string TrimSpaces(std::string_view text) {
    // Only the space byte is trimmed; tabs stay. For "  ab " first is 2 and last is 3, giving
    // "ab".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string LeftText(std::string_view text, int n) {
    if (n <= 0) {
        return {};
    }
    return std::string(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(n))));
}

std::string LeftTextAtCharBoundary(std::string_view text, std::size_t maxBytes) {
    // The loop below reads text[maxBytes], which exists only because the text is longer than
    // maxBytes at that point.
    if (text.size() <= maxBytes || !IsValidUtf8(text)) {
        return std::string(text.substr(0, maxBytes));
    }
    // In valid UTF-8 the first byte cut off continues a character exactly when it is a
    // continuation byte (10xxxxxx); that character's lead byte is at most three bytes back.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    // Example: "aé" is 61 C3 A9. With maxBytes 2, text[2] is A9, a continuation byte, so cut falls
    // to 1 and "a" is returned.
    return std::string(text.substr(0, cut));
}

std::string RightText(std::string_view text, int n) {
    if (n <= 0) {
        return {};
    }
    // n is clamped to the size: "abc" with n 5 gives "abc", and "abcdef" with n 2 starts at index
    // 4, giving "ef".
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(n));
    return std::string(text.substr(text.size() - count));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace vellumark::support
