#include "references/reference_scan.h"

#include "support/text_helpers.h"

namespace vellumark::references {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    return at;
}

// The value that starts at `at`: quoted with ' or ", or else up to a space or one of `stops`.
std::string ValueAt(std::string_view text, std::size_t at, std::string_view stops) {
    if (at >= text.size()) {
        return {};
    }
    const char quote = text[at];
    if (quote == '"' || quote == '\'') {
        const auto close = text.find(quote, at + 1);
        if (close == std::string_view::npos) {
            return {};
        }
        return std::string(text.substr(at + 1, close - at - 1));
    }
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end]) && stops.find(text[end]) == std::string_view::npos) {
        ++end;
    }
    return std::string(text.substr(at, end - at));
}

char FoldedByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text[at, at + word.size()) is `word` (lower case) in any letter case.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (FoldedByte(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

struct AttributeName {
    std::string_view name;
    ReferenceUse use;
};
constexpr AttributeName ReferenceAttributes[] = {
    {"href", ReferenceUse::Link}, {"src", ReferenceUse::Source}, {"background", ReferenceUse::Source}};

// An '=' at `equals`: the value of a reference attribute when the name before it is one. The name
// must start a word, so "data-src" or "xhref" are not taken.
void TakeAttribute(std::string_view text, std::size_t equals, std::vector<Reference>& found) {
    std::size_t nameEnd = equals;
    while (nameEnd > 0 && IsSpace(text[nameEnd - 1])) {
        --nameEnd;
    }
    for (const auto& attribute : ReferenceAttributes) {
        const std::size_t length = attribute.name.size();
        if (nameEnd <= length || !IsSpace(text[nameEnd - length - 1]) ||
            !WordAt(text, nameEnd - length, attribute.name)) {
            continue;
        }
        std::string value = ValueAt(text, SkipSpaces(text, equals + 1), ">");
        if (!value.empty()) {
            found.push_back({std::move(value), attribute.use});
        }
        return;
    }
}

// A '(' at `open`: the address of url(...).
void TakeUrl(std::string_view text, std::size_t open, std::vector<Reference>& found) {
    if (open < 3 || !WordAt(text, open - 3, "url")) {
        return;
    }
    std::string value = ValueAt(text, SkipSpaces(text, open + 1), ")");
    if (!value.empty()) {
        found.push_back({std::move(value), ReferenceUse::Style});
    }
}

// An '@' at `at`: the quoted address of @import ("@import url(...)" is taken as a url).
void TakeImport(std::string_view text, std::size_t at, std::vector<Reference>& found) {
    constexpr std::string_view Import = "import";
    if (!WordAt(text, at + 1, Import)) {
        return;
    }
    const std::size_t start = SkipSpaces(text, at + 1 + Import.size());
    if (start < text.size() && (text[start] == '"' || text[start] == '\'')) {
        std::string value = ValueAt(text, start, ";");
        if (!value.empty()) {
            found.push_back({std::move(value), ReferenceUse::Style});
        }
    }
}

std::string DecodePercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = support::HexDigitValue(text[i + 1]);
            const int low = support::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool AppendComponents(std::vector<std::string>& path, std::string_view relative) {
    std::size_t begin = 0;
    while (begin <= relative.size()) {
        auto cut = relative.find('/', begin);
        if (cut == std::string_view::npos) {
            cut = relative.size();
        }
        const std::string_view component = relative.substr(begin, cut - begin);
        if (component == "..") {
            if (path.empty()) {
                return false;
            }
            path.pop_back();
        } else if (!component.empty() && component != ".") {
            path.emplace_back(component);
        }
        begin = cut + 1;
    }
    return true;
}

} // namespace

std::vector<Reference> FindReferences(std::string_view text, bool styleSheetOnly) {
    // One walk over the text, stopping only at the bytes a reference hangs on; the words before or
    // after them are compared in place, so a large book is read once and never copied.
    std::vector<Reference> found;
    for (std::size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case '=':
            if (!styleSheetOnly) {
                TakeAttribute(text, at, found);
            }
            break;
        case '(':
            TakeUrl(text, at, found);
            break;
        case '@':
            TakeImport(text, at, found);
            break;
        default:
            break;
        }
    }
    return found;
}

bool IsStyleSheetName(std::string_view foldedName) {
    return foldedName.size() > 4 && foldedName.substr(foldedName.size() - 4) == ".css";
}

bool IsHtmlPageName(std::string_view foldedName) {
    return foldedName.find(".htm") != std::string_view::npos;
}

std::optional<std::vector<std::string>> SplitRelativePath(std::string_view path) {
    std::vector<std::string> components;
    if (!AppendComponents(components, path)) {
        return std::nullopt;
    }
    return components;
}

std::optional<std::vector<std::string>> ResolveReference(const std::vector<std::string>& folder,
                                                         std::string_view reference) {
    std::size_t begin = 0;
    std::size_t end = reference.size();
    while (begin < end && IsSpace(reference[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(reference[end - 1])) {
        --end;
    }
    std::string text(reference.substr(begin, end - begin));
    if (const auto cut = text.find_first_of("#?"); cut != std::string::npos) {
        text.resize(cut);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // File addresses take a backslash for a slash; an escaped one (%5C) stays a character.
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    const auto colon = text.find(':');
    if (text.front() == '/' || (colon != std::string::npos && colon < text.find('/'))) {
        return std::nullopt;
    }
    const std::string decoded = DecodePercentEscapes(text);
    if (decoded.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> path = folder;
    if (!AppendComponents(path, decoded) || path.empty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace vellumark::references
