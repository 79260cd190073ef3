/*
 * Converts between Windows-1252 and UTF-8 and checks UTF-8. NextCodePoint is the single decoder
 * behind both IsValidUtf8 and Utf8ToWindows1252. The 32-entry table is indexed by byte when
 * decoding and searched by code point when encoding.
 */
#include "support/windows_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vellumark::support {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The unassigned five
// keep their own number.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePointOf(unsigned char byte) {
    // Bytes outside 0x80 to 0x9F keep their own number, as in Latin-1.
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Writes at most three bytes, which covers every value CodePointOf returns (the largest is
    // U+2122). Example: U+20AC becomes E2 82 AC.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point that starts at `at`, moving `at` past it; nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    // Callers keep at below text.size(), since this byte is read unchecked.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // Leads 0xC0 and 0xC1 could only start overlong forms and, like stray continuation bytes and
    // leads above 0xF4, reach the rejection below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below least, and is rejected as overlong. ED A0 80 gives U+D800, a
    // surrogate, and F4 90 80 80 gives 0x110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return c;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    // Pages are mostly ASCII: runs of it are passed over eight bytes at a time.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint64_t word = 0;
        // memcpy reads eight bytes whatever their alignment; when none has its top bit set, all
        // eight are skipped together.
        if (text.size() - at >= sizeof word &&
            (std::memcpy(&word, text.data() + at, sizeof word), word & kHighBits) == 0) {
            at += sizeof word;
            continue;
        }
        if (static_cast<unsigned char>(text[at]) < 0x80u) {
            ++at;
            continue;
        }
        if (!NextCodePoint(text, at)) {
            return false;
        }
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(byte)));
    }
    return out;
}

std::string TextFromWindows(std::string_view text) {
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = NextCodePoint(text, at);
        if (!c) {
            return std::nullopt;
        }
        // Code points below 0x80 and from 0xA0 to 0xFF are written as the single byte of the same
        // number.
        if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
            continue;
        }
        std::size_t index = 0;
        while (index < kHighControls.size() && kHighControls[index] != *c) {
            ++index;
        }
        if (index == kHighControls.size()) {
            return std::nullopt;
        }
        // The table position gives the byte: U+20AC is at index 0 and becomes 0x80.
        out += static_cast<char>(0x80 + index);
    }
    return out;
}

} // namespace vellumark::support
