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

// What a look at one trigger byte came to: done (a reference handed on or none there), or the text
// ends before it can tell and more is needed.
enum class Take { Done, NeedMore };

// The value that starts at `at`: quoted with ' or ", or else up to a space or one of `stops`. Before
// the real end of the text, a value that runs to the end of what is there needs more.
Take ValueAt(std::string_view text, std::size_t at, std::string_view stops, bool atEnd, std::string& value) {
    value.clear();
    if (at >= text.size()) {
        return atEnd ? Take::Done : Take::NeedMore;
    }
    const char quote = text[at];
    if (quote == '"' || quote == '\'') {
        const auto close = text.find(quote, at + 1);
        if (close == std::string_view::npos) {
            return atEnd ? Take::Done : Take::NeedMore;
        }
        value = text.substr(at + 1, close - at - 1);
        return Take::Done;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end]) && stops.find(text[end]) == std::string_view::npos) {
        ++end;
    }
    if (end == text.size() && !atEnd) {
        return Take::NeedMore;
    }
    value = text.substr(at, end - at);
    return Take::Done;
}

void Hand(std::string&& value, ReferenceUse use, const ReferenceFinder::Found& found) {
    if (!value.empty() && value.size() <= ReferenceFinder::MaxReferenceLength) {
        found({std::move(value), use});
    }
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
Take TakeAttribute(std::string_view text, std::size_t equals, bool atEnd,
                   const ReferenceFinder::Found& found) {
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
        std::string value;
        if (ValueAt(text, SkipSpaces(text, equals + 1), ">", atEnd, value) == Take::NeedMore) {
            return Take::NeedMore;
        }
        Hand(std::move(value), attribute.use, found);
        return Take::Done;
    }
    return Take::Done;
}

// A '(' at `open`: the address of url(...).
Take TakeUrl(std::string_view text, std::size_t open, bool atEnd, const ReferenceFinder::Found& found) {
    if (open < 3 || !WordAt(text, open - 3, "url")) {
        return Take::Done;
    }
    std::string value;
    if (ValueAt(text, SkipSpaces(text, open + 1), ")", atEnd, value) == Take::NeedMore) {
        return Take::NeedMore;
    }
    Hand(std::move(value), ReferenceUse::Style, found);
    return Take::Done;
}

// An '@' at `at`: the quoted address of @import ("@import url(...)" is taken as a url).
Take TakeImport(std::string_view text, std::size_t at, bool atEnd, const ReferenceFinder::Found& found) {
    constexpr std::string_view Import = "import";
    if (!atEnd && at + 1 + Import.size() >= text.size()) {
        return Take::NeedMore; // the word, and what follows it, are not all there yet
    }
    if (!WordAt(text, at + 1, Import)) {
        return Take::Done;
    }
    const std::size_t start = SkipSpaces(text, at + 1 + Import.size());
    if (start == text.size()) {
        return atEnd ? Take::Done : Take::NeedMore;
    }
    if (text[start] == '"' || text[start] == '\'') {
        std::string value;
        if (ValueAt(text, start, ";", atEnd, value) == Take::NeedMore) {
            return Take::NeedMore;
        }
        Hand(std::move(value), ReferenceUse::Style, found);
    }
    return Take::Done;
}

// How far back from a trigger byte the scan looks: the attribute name before an '=' (spaces
// between them included), "url" before a '('.
constexpr std::size_t LookBehind = 256;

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

ReferenceFinder::ReferenceFinder(bool styleSheetOnly, Found found)
    : styleSheetOnly_(styleSheetOnly), found_(std::move(found)) {}

void ReferenceFinder::Feed(std::string_view piece) {
    window_.append(piece);
    Scan(false);
}

void ReferenceFinder::Finish() {
    Scan(true);
    window_.clear();
    scanFrom_ = 0;
}

void ReferenceFinder::Scan(bool atEnd) {
    // One walk over the text, stopping only at the bytes a reference hangs on; the words before or
    // after them are compared in place.
    const std::string_view text = window_;
    std::size_t at = scanFrom_;
    for (; at < text.size(); ++at) {
        Take taken = Take::Done;
        switch (text[at]) {
        case '=':
            if (!styleSheetOnly_) {
                taken = TakeAttribute(text, at, atEnd, found_);
            }
            break;
        case '(':
            taken = TakeUrl(text, at, atEnd, found_);
            break;
        case '@':
            taken = TakeImport(text, at, atEnd, found_);
            break;
        default:
            break;
        }
        // A value cut by the end of the piece is looked at again with the next one, unless it is
        // already too long to name a file.
        if (taken == Take::NeedMore && text.size() - at <= MaxReferenceLength + LookBehind) {
            break;
        }
    }
    // Kept: what is not scanned yet, and the bytes before it that a trigger there looks back on.
    const std::size_t keepFrom = at > LookBehind ? at - LookBehind : 0;
    window_.erase(0, keepFrom);
    scanFrom_ = at - keepFrom;
}

std::vector<Reference> FindReferences(std::string_view text, bool styleSheetOnly) {
    std::vector<Reference> found;
    ReferenceFinder finder(styleSheetOnly,
                           [&found](const Reference& reference) { found.push_back(reference); });
    finder.Feed(text);
    finder.Finish();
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
