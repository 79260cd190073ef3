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

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '-' || c == '_';
}

// The longest element or attribute name worth telling apart; longer ones are none of those below.
constexpr std::size_t LongestName = 32;

enum class AttributeKind {
    Href,   // a link on <a> and <area>, a resource elsewhere
    Single, // one address
    Set,    // a list of candidates, "address [descriptor], ..." (srcset)
};
struct AttributeName {
    std::string_view name;
    AttributeKind kind;
    ReferenceUse use;
};
// Every attribute of HTML and SVG whose value names a file the page loads or links to.
constexpr AttributeName ReferenceAttributes[] = {
    {"href", AttributeKind::Href, ReferenceUse::Link},
    {"xlink:href", AttributeKind::Href, ReferenceUse::Link},
    {"src", AttributeKind::Single, ReferenceUse::Source},
    {"srcset", AttributeKind::Set, ReferenceUse::Source},
    {"imagesrcset", AttributeKind::Set, ReferenceUse::Resource},
    {"data", AttributeKind::Single, ReferenceUse::Source},
    {"poster", AttributeKind::Single, ReferenceUse::Source},
    {"background", AttributeKind::Single, ReferenceUse::Source},
    {"lowsrc", AttributeKind::Single, ReferenceUse::Source},
    {"dynsrc", AttributeKind::Single, ReferenceUse::Source},
    {"longdesc", AttributeKind::Single, ReferenceUse::Link},
};

// The elements whose href the reader follows; an href elsewhere loads with the page. An element
// not known (the scan has met no tag yet) counts as a link, so a page is never read as a frame of
// another on a guess.
ReferenceUse HrefUse(std::string_view element) {
    if (element.empty() || element == "a" || element == "area" || element == "base") {
        return ReferenceUse::Link;
    }
    return ReferenceUse::Resource;
}

// Hands on each address of a srcset value: candidates are separated by commas, and an address by
// spaces from its descriptor ("small.png 1x, big.png 2x").
void HandSet(std::string_view value, ReferenceUse use, const ReferenceFinder::Found& found) {
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && (IsSpace(value[at]) || value[at] == ',')) {
            ++at;
        }
        std::size_t end = at;
        while (end < value.size() && !IsSpace(value[end])) {
            ++end;
        }
        std::string_view address = value.substr(at, end - at);
        const bool described = address.empty() || address.back() != ',';
        while (!address.empty() && address.back() == ',') {
            address.remove_suffix(1); // "a.png, b.png": no descriptor, the next candidate follows
        }
        Hand(std::string(address), use, found);
        // A descriptor runs to the next comma.
        at = described ? value.find(',', end) : end;
        if (at == std::string_view::npos) {
            break;
        }
    }
}

// An '=' at `equals`: the value of a reference attribute when the name before it is one. The whole
// name counts, so "data-src" or "xhref" are not taken.
Take TakeAttribute(std::string_view text, std::size_t equals, bool atEnd, std::string_view element,
                   const ReferenceFinder::Found& found) {
    std::size_t nameEnd = equals;
    while (nameEnd > 0 && IsSpace(text[nameEnd - 1])) {
        --nameEnd;
    }
    std::size_t nameBegin = nameEnd;
    while (nameBegin > 0 && nameEnd - nameBegin <= LongestName && IsNameByte(text[nameBegin - 1])) {
        --nameBegin;
    }
    if (nameBegin == 0 || nameBegin == nameEnd || !IsSpace(text[nameBegin - 1])) {
        return Take::Done;
    }
    const std::string_view name = text.substr(nameBegin, nameEnd - nameBegin);
    for (const auto& attribute : ReferenceAttributes) {
        if (name.size() != attribute.name.size() || !WordAt(text, nameBegin, attribute.name)) {
            continue;
        }
        std::string value;
        if (ValueAt(text, SkipSpaces(text, equals + 1), ">", atEnd, value) == Take::NeedMore) {
            return Take::NeedMore;
        }
        switch (attribute.kind) {
        case AttributeKind::Href:
            Hand(std::move(value), HrefUse(element), found);
            break;
        case AttributeKind::Single:
            Hand(std::move(value), attribute.use, found);
            break;
        case AttributeKind::Set:
            HandSet(value, attribute.use, found);
            break;
        }
        return Take::Done;
    }
    return Take::Done;
}

// A '<' at `open`: the name of the element it starts (lower case), or "" for an end tag, a comment
// or anything else.
Take TakeElement(std::string_view text, std::size_t open, bool atEnd, std::string& element) {
    std::size_t end = open + 1;
    while (end < text.size() && end - open <= LongestName && IsNameByte(text[end])) {
        ++end;
    }
    if (end == text.size() && !atEnd) {
        return Take::NeedMore;
    }
    element.clear();
    for (std::size_t i = open + 1; i < end; ++i) {
        element += FoldedByte(text[i]);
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
    element_.clear();
}

void ReferenceFinder::Scan(bool atEnd) {
    // One walk over the text, stopping only at the bytes a reference hangs on; the words before or
    // after them are compared in place.
    const std::string_view text = window_;
    std::size_t at = scanFrom_;
    for (; at < text.size(); ++at) {
        Take taken = Take::Done;
        switch (text[at]) {
        case '<':
            if (!styleSheetOnly_) {
                taken = TakeElement(text, at, atEnd, element_);
            }
            break;
        case '=':
            if (!styleSheetOnly_) {
                taken = TakeAttribute(text, at, atEnd, element_, found_);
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
