/*
 * Works out which encoding a page or style sheet is read in and turns a reference's bytes into the
 * UTF-8 the page view asks for. HtmlEncoding and StyleSheetEncoding both check a byte-order mark
 * first, then look for a declaration. LabelAfter cuts the label out of it and FromLabel sorts it
 * into Utf8, Windows1252 or Other. ReferenceAsRead then converts a reference by the result,
 * turning bytes that are no valid UTF-8 into U+FFFD when the text is UTF-8.
 */
#include "references/page_encoding.h"

#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vellumark::references {
namespace {

// How far into a page a browser looks for its <meta> declaration.
constexpr std::size_t kPrescanBytes = 1024;

// Quotes, ';', '>', '/' and ASCII whitespace each end a label.
bool IsLabelEnd(char c) {
    return c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' ||
           c == '\n' || c == '\f';
}

// The encodings' names as pages write them (the labels browsers know for these two; every label of
// the Western code page reads as Windows-1252, ASCII and Latin-1 included).
TextEncoding FromLabel(std::string_view label) {
    // Compared after ASCII lowering, so "UTF-8" and "Latin1" match; any unlisted label, such as
    // "shift_jis", is Other.
    const std::string folded = support::AsciiLower(label);
    constexpr std::array<std::string_view, 3> Utf8Labels{"utf-8", "utf8", "unicode-1-1-utf-8"};
    constexpr std::array<std::string_view, 17> WesternLabels{
        "windows-1252", "iso-8859-1",  "iso8859-1", "iso88591", "iso_8859-1",    "iso_8859-1:1987",
        "latin1",       "l1",          "cp1252",    "x-cp1252", "cp819",         "ibm819",
        "iso-ir-100",   "csisolatin1", "us-ascii",  "ascii",    "ansi_x3.4-1968"};
    for (const auto known : Utf8Labels) {
        if (folded == known) {
            return TextEncoding::Utf8;
        }
    }
    for (const auto known : WesternLabels) {
        if (folded == known) {
            return TextEncoding::Windows1252;
        }
    }
    return TextEncoding::Other;
}

std::optional<TextEncoding> FromByteOrderMark(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) {
        return TextEncoding::Utf8;
    }
    // Both UTF-16 byte orders give Other, so references keep their bytes.
    if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) {
        return TextEncoding::Other; // UTF-16: its names are not bytes of this kind
    }
    return std::nullopt;
}

// The label after "charset" at `at` ("charset=utf-8", "charset = 'utf-8'"), or nothing.
std::optional<std::string_view> LabelAfter(std::string_view text, std::size_t at) {
    // Example: for "charset = 'utf-8'>" the spaces before '=' are skipped, then the space and
    // quote after it, and the label runs to the closing quote, giving "utf-8". No '=' or an empty
    // label gives nothing.
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    if (at >= text.size() || text[at] != '=') {
        return std::nullopt;
    }
    ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '"' || text[at] == '\'')) {
        ++at;
    }
    std::size_t end = at;
    while (end < text.size() && !IsLabelEnd(text[end])) {
        ++end;
    }
    if (end == at) {
        return std::nullopt;
    }
    return text.substr(at, end - at);
}

// What a UTF-8 reader makes of `text`: each byte that starts no valid character becomes U+FFFD.
std::string WithInvalidBytesReplaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        // The lead byte picks the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A
        // continuation byte or 0xF8 and above gets 0 and is replaced.
        if (lead < 0x80) {
            length = 1;
        } else if ((lead >> 5) == 0x6) {
            length = 2;
        } else if ((lead >> 4) == 0xE) {
            length = 3;
        } else if ((lead >> 3) == 0x1E) {
            length = 4;
        }
        // Example: "\xC3\x28" gives U+FFFD then "(": only the bad lead byte is dropped, and the
        // next byte is tried as a new start.
        if (length != 0 && at + length <= text.size() && support::IsValidUtf8(text.substr(at, length))) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return out;
}

} // namespace

TextEncoding HtmlEncoding(std::string_view head) {
    if (const auto marked = FromByteOrderMark(head)) {
        return *marked;
    }
    // Only the first kPrescanBytes are searched, lowered so "<META" and "CHARSET" match.
    const std::string folded = support::AsciiLower(head.substr(0, kPrescanBytes));
    const std::string_view text = folded;
    for (std::size_t meta = text.find("<meta"); meta != std::string_view::npos;
         meta = text.find("<meta", meta + 1)) {
        // A tag runs to its first '>', or to the prescan's end when unclosed; charset is searched
        // from the "<meta" on, so only this tag's text is read.
        const std::size_t close = std::min(text.find('>', meta), text.size());
        const std::string_view tag = text.substr(0, close);
        for (std::size_t charset = tag.find("charset", meta); charset != std::string_view::npos;
             charset = tag.find("charset", charset + 1)) {
            // The first charset followed by '=' and a label decides: content="text/html;
            // charset=utf-8" gives Utf8. A meta without one lets the search go on to the next
            // meta.
            if (const auto label = LabelAfter(tag, charset + 7)) {
                return FromLabel(*label);
            }
        }
    }
    return TextEncoding::Windows1252;
}

TextEncoding StyleSheetEncoding(std::string_view head) {
    if (const auto marked = FromByteOrderMark(head)) {
        return *marked;
    }
    constexpr std::string_view Rule = "@charset \"";
    // Only a rule at the very first byte, spelled exactly so with a double quote, counts; an
    // unclosed one is Undeclared.
    if (head.starts_with(Rule)) {
        const std::size_t close = head.find('"', Rule.size());
        if (close != std::string_view::npos) {
            return FromLabel(head.substr(Rule.size(), close - Rule.size()));
        }
    }
    return TextEncoding::Undeclared;
}

std::string ReferenceAsRead(std::string_view reference, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return support::Windows1252ToUtf8(reference);
    case TextEncoding::Undeclared:
        return support::TextFromWindows(reference);
    case TextEncoding::Utf8:
        return WithInvalidBytesReplaced(reference);
    case TextEncoding::Other:
        break;
    }
    // Other keeps the reference's bytes unchanged.
    return std::string(reference);
}

} // namespace vellumark::references
