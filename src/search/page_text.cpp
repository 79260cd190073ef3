#include "search/page_text.h"

#include "support/text_helpers.h"

#include <cstdint>

namespace vellumark::search {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t value = 0;
    if (lead < 0x80u) {
        return 1;
    }
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2, minimum = 0x80, value = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3, minimum = 0x800, value = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4, minimum = 0x10000, value = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(text[i + k])) {
            return 0;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value < minimum || value > 0x10FFFF || surrogate ? 0 : length;
}

// Text the window can draw: well-formed UTF-8 kept, every other byte and control character
// replaced.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else if (length == 1 && static_cast<unsigned char>(text[i]) < 0x20u) {
            out += ' ';
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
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
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character an entity at text[i] (which is '&') stands for, and the entity's length; 0 when
// it is not one of the few a page title or a line of text commonly holds.
std::size_t DecodeEntity(std::string_view text, std::size_t i, std::string& out) {
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos || end - i > 10) {
        return 0;
    }
    const std::string name = support::AsciiLower(text.substr(i + 1, end - i - 1));
    static constexpr struct {
        std::string_view name;
        std::string_view text;
    } kNamed[] = {{"amp", "&"},
                  {"lt", "<"},
                  {"gt", ">"},
                  {"quot", "\""},
                  {"apos", "'"},
                  {"nbsp", " "},
                  {"ndash", "\xE2\x80\x93"},
                  {"mdash", "\xE2\x80\x94"},
                  {"hellip", "\xE2\x80\xA6"},
                  {"copy", "\xC2\xA9"}};
    for (const auto& entity : kNamed) {
        if (name == entity.name) {
            out += entity.text;
            return end - i + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return 0;
    }
    const bool hex = name[1] == 'x';
    const std::string digits = name.substr(hex ? 2 : 1);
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
        } else {
            return 0;
        }
        code = code * (hex ? 16 : 10) + digit;
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    AppendUtf8(out, code < 0x20 ? ' ' : code);
    return end - i + 1;
}

// Readable text of a piece of a page: markup dropped (an HTML piece that begins inside a tag
// starts after its '>'), entities decoded, white space run together. Leading and trailing white
// space is kept as one space, so pieces joined around a match keep their word breaks.
std::string ReadableText(std::string_view piece, bool html) {
    std::string out;
    bool inTag = false;
    if (html) {
        const std::size_t close = piece.find('>');
        inTag = close != std::string_view::npos && close < piece.find('<');
    }
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (html && inTag) {
            inTag = c != '>';
            continue;
        }
        if (html && c == '<') {
            inTag = true;
            continue;
        }
        if (IsSpace(c)) {
            if (out.empty() || out.back() != ' ') {
                out += ' ';
            }
            continue;
        }
        if (html && c == '&') {
            if (const std::size_t length = DecodeEntity(piece, i, out); length != 0) {
                i += length - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Position of `tag` (lower case, like "<title") in text, letters of either case alike, or npos.
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from) {
    const std::string lower = support::AsciiLower(text);
    return lower.find(tag, from);
}

} // namespace

std::string PageTitle(std::string_view path, std::string_view head, bool html) {
    std::string name(path.substr(path.rfind('/') + 1));
    if (!html) {
        return name;
    }
    const std::size_t open = FindTag(head, "<title", 0);
    if (open == std::string_view::npos) {
        return name;
    }
    const std::size_t textStart = head.find('>', open);
    if (textStart == std::string_view::npos) {
        return name;
    }
    const std::size_t close = FindTag(head, "</title", textStart);
    if (close == std::string_view::npos) {
        return name;
    }
    // A title holds no markup, but entities; the text between the tags is read as such.
    std::string title =
        Trimmed(ValidUtf8(ReadableText(head.substr(textStart + 1, close - textStart - 1), false)));
    std::string decoded;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '&') {
            if (const std::size_t length = DecodeEntity(title, i, decoded); length != 0) {
                i += length - 1;
                continue;
            }
        }
        decoded += title[i];
    }
    decoded = Trimmed(ValidUtf8(decoded));
    if (decoded.size() > kTitleLimit) {
        // A list holds a title for every page found: a book of long titles must not fill memory.
        std::size_t cut = kTitleLimit;
        while (cut > 0 && IsContinuation(decoded[cut])) {
            --cut;
        }
        decoded.resize(cut);
    }
    return decoded.empty() ? name : decoded;
}

Snippet MakeSnippet(std::string_view before, std::string_view match, std::string_view after, bool html) {
    // The context was read by byte counts: it loses a character cut at its outer edges.
    while (!before.empty() && IsContinuation(before.front())) {
        before.remove_prefix(1);
    }
    if (!after.empty()) {
        std::size_t cut = after.size();
        while (cut > 0 && IsContinuation(after[cut - 1])) {
            --cut;
        }
        // cut - 1 is now the lead byte of the last character (or an ASCII byte); drop it when its
        // sequence does not fit.
        if (cut > 0 && SequenceLength(after, cut - 1) == 0) {
            after = after.substr(0, cut - 1);
        }
    }
    Snippet snippet;
    std::string head = ValidUtf8(ReadableText(before, html));
    const auto first = head.find_first_not_of(' ');
    head = first == std::string::npos ? std::string() : head.substr(first);
    std::string tail = ValidUtf8(ReadableText(after, html));
    if (const auto last = tail.find_last_not_of(' '); last == std::string::npos) {
        tail.clear();
    } else {
        tail.resize(last + 1);
    }
    const std::string marked = ValidUtf8(match);
    snippet.text = head + marked + tail;
    snippet.markStart = head.size();
    snippet.markLength = marked.size();
    return snippet;
}

} // namespace vellumark::search
