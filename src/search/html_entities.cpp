/*
 * Turns HTML character references into UTF-8 text. DecodeEntity finds the ';' after the '&', then
 * either matches the name against the fixed kNamed table by exact, case-sensitive comparison, or
 * parses a decimal or hexadecimal number, checks that it is a Unicode scalar value and writes it
 * through AppendUtf8. Any form it does not accept leaves out untouched and returns 0, so the
 * caller can keep the '&' as text.
 */
#include "search/html_entities.h"

#include <array>

namespace vellumark::search {
namespace {

struct NamedEntity {
    std::string_view name;
    std::string_view text;
};

// The names pages commonly use for punctuation and symbols; a letter is rarely written as one.
// Names are compared as written: HTML tells &Auml; from &auml;.
constexpr std::array<NamedEntity, 34> kNamed{{{"amp", "&"},
                                              {"lt", "<"},
                                              {"gt", ">"},
                                              {"quot", "\""},
                                              {"apos", "'"},
                                              {"nbsp", " "},
                                              {"ensp", " "},
                                              {"emsp", " "},
                                              {"thinsp", " "},
                                              {"ndash", "\xE2\x80\x93"},
                                              {"mdash", "\xE2\x80\x94"},
                                              {"hellip", "\xE2\x80\xA6"},
                                              {"lsquo", "\xE2\x80\x98"},
                                              {"rsquo", "\xE2\x80\x99"},
                                              {"sbquo", "\xE2\x80\x9A"},
                                              {"ldquo", "\xE2\x80\x9C"},
                                              {"rdquo", "\xE2\x80\x9D"},
                                              {"bdquo", "\xE2\x80\x9E"},
                                              {"laquo", "\xC2\xAB"},
                                              {"raquo", "\xC2\xBB"},
                                              {"copy", "\xC2\xA9"},
                                              {"reg", "\xC2\xAE"},
                                              {"trade", "\xE2\x84\xA2"},
                                              {"para", "\xC2\xB6"},
                                              {"sect", "\xC2\xA7"},
                                              {"middot", "\xC2\xB7"},
                                              {"bull", "\xE2\x80\xA2"},
                                              {"deg", "\xC2\xB0"},
                                              {"times", "\xC3\x97"},
                                              {"larr", "\xE2\x86\x90"},
                                              {"rarr", "\xE2\x86\x92"},
                                              {"euro", "\xE2\x82\xAC"},
                                              {"pound", "\xC2\xA3"},
                                              {"shy", ""}}};

// The longest entity looked at: "&#x10FFFF;" and the longest name above.
constexpr std::size_t kLongestEntity = 10;

} // namespace

void AppendUtf8(std::string& out, std::uint32_t code) {
    // Each branch writes the shortest form for its range; 233 falls in the second and becomes 0xC3
    // 0xA9, from 0xC0 | (233 >> 6) and 0x80 | (233 & 0x3F).
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Callers must pass at most 0x10FFFF; DecodeEntity checks this before calling.
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::size_t DecodeEntity(std::string_view text, std::size_t i, std::string& out) {
    const std::size_t end = text.find(';', i + 1);
    // Rejects a missing ';', a ';' more than kLongestEntity bytes past the '&', and an empty "&;";
    // the last check also makes name[0] below safe to read.
    if (end == std::string_view::npos || end - i > kLongestEntity || end == i + 1) {
        return 0;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name[0] != '#') {
        for (const auto& entity : kNamed) {
            if (name == entity.name) {
                out += entity.text;
                // Example: "&amp;" at i = 0 has end 4 and name "amp", and returns 5, the whole
                // entity's length.
                return end - i + 1;
            }
        }
        return 0;
    }
    // Both "&#x" and "&#X" start a hexadecimal number; "&#x;" leaves no digits and is rejected
    // below.
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits keep code within 32 bits in either base, so the loop below cannot overflow.
    if (digits.empty() || digits.size() > 7) {
        return 0;
    }
    std::uint32_t code = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            // Any other character, such as a hex letter in a decimal reference, rejects the whole
            // entity.
            return 0;
        }
        code = code * (hex ? 16 : 10) + digit;
    }
    // Zero, values past the last code point and UTF-16 surrogate halves are not characters.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    // Example: "&#9;" gives code 9, which is appended as a space, and returns 4.
    AppendUtf8(out, code < 0x20 ? ' ' : code);
    return end - i + 1;
}

} // namespace vellumark::search
