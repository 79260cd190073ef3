#include "search/reader_text.h"

#include "search/html_entities.h"
#include "search/page_text.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace vellumark::search {
namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";

// White space, and the other control characters, which the window shows as nothing or a space.
constexpr bool IsSpace(char c) {
    return c == ' ' || static_cast<unsigned char>(c) < 0x20u;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes that are copied as they are, in runs: everything but white space, the lead byte of a
// no-break space (0xC2), and in HTML the starts of markup and entities.
constexpr std::array<bool, 256> PlainBytes(bool html) {
    std::array<bool, 256> plain{};
    for (std::size_t c = 0; c < plain.size(); ++c) {
        plain[c] = !IsSpace(static_cast<char>(c)) && c != 0xC2 && !(html && (c == '<' || c == '&'));
    }
    return plain;
}
constexpr std::array<bool, 256> kPlainInHtml = PlainBytes(true);
constexpr std::array<bool, 256> kPlainInText = PlainBytes(false);

// Elements that end a word where they start or end, as the window lays them out on a line or a
// block of their own. Every other tag sits inside a line and splits no word (<b>, <code>, <a>).
bool BreaksWords(std::string_view name) {
    static constexpr std::array<std::string_view, 46> kBlocks{
        "address", "article", "aside", "blockquote", "body",    "br",       "caption",    "dd",
        "details", "dialog",  "div",   "dl",         "dt",      "fieldset", "figcaption", "figure",
        "footer",  "form",    "h1",    "h2",         "h3",      "h4",       "h5",         "h6",
        "head",    "header",  "hr",    "html",       "li",      "main",     "nav",        "ol",
        "option",  "p",       "pre",   "section",    "summary", "table",    "tbody",      "td",
        "tfoot",   "th",      "thead", "tr",         "ul",      "img"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// The element holds the page's main text: <main>, <article>, or any element with role="main".
bool MarksMainText(std::string_view name, std::string_view attributes) {
    if (name == "main" || name == "article") {
        return true;
    }
    const std::string lower = support::AsciiLower(attributes);
    return lower.find("role=\"main\"") != std::string::npos ||
           lower.find("role='main'") != std::string::npos || lower.find("role=main") != std::string::npos;
}

// Position of the end tag "</name" at or after `from`, letters of either case alike; npos when
// the element is never closed.
std::size_t FindEndTag(std::string_view in, std::size_t from, std::string_view name) {
    for (std::size_t at = in.find("</", from); at != std::string_view::npos; at = in.find("</", at + 2)) {
        if (in.size() - at - 2 < name.size()) {
            return std::string_view::npos;
        }
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
            same = Lower(in[at + 2 + k]) == name[k];
        }
        if (same) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Reads a page's bytes (valid UTF-8) into the reader's text.
class TextReader {
public:
    TextReader(std::string_view in, bool html) : in_(in), html_(html) { out_.reserve(in.size() / 2); }

    ReaderText Read() {
        const auto& plain = html_ ? kPlainInHtml : kPlainInText;
        std::size_t i = 0;
        while (i < in_.size()) {
            const std::size_t run = i;
            while (i < in_.size() && plain[static_cast<unsigned char>(in_[i])]) {
                ++i;
            }
            out_.append(in_, run, i - run);
            if (i == in_.size()) {
                break;
            }
            i = Special(i);
        }
        EndTextRun();
        ReaderText result;
        result.text = Trimmed(std::move(out_));
        result.title = std::move(title_);
        result.mainStart = mainStart_ ? std::min(*mainStart_, result.text.size()) : 0;
        return result;
    }

private:
    // The byte at i is not plain; returns where reading goes on.
    std::size_t Special(std::size_t i) {
        const char c = in_[i];
        if (IsSpace(c)) {
            Space();
            return i + 1;
        }
        if (c == '\xC2') {
            if (i + 1 < in_.size() && in_[i + 1] == '\xA0') {
                Space();
                return i + 2;
            }
            out_ += c;
            return i + 1;
        }
        if (c == '&') {
            std::string decoded;
            if (const std::size_t length = DecodeEntity(in_, i, decoded); length != 0) {
                if (decoded == " ") {
                    Space();
                } else {
                    out_ += decoded;
                }
                return i + length;
            }
            out_ += c;
            return i + 1;
        }
        return Markup(i);
    }

    void Space() {
        if (!out_.empty() && out_.back() != ' ') {
            out_ += ' ';
        }
    }

    // A tag ends a run of text: a run that is only a pilcrow is a heading's link, which the
    // window shows on hover alone; it is no part of the text read.
    void EndTextRun() {
        std::string_view run(out_);
        run.remove_prefix(std::min(runStart_, run.size()));
        const std::size_t first = run.find_first_not_of(' ');
        if (first != std::string_view::npos && run.substr(first, kPilcrow.size()) == kPilcrow &&
            run.find_first_not_of(' ', first + kPilcrow.size()) == std::string_view::npos) {
            out_.resize(runStart_ + first);
        }
        runStart_ = out_.size();
    }

    // Markup at in_[i] == '<': a comment, a declaration, a tag (script, style and title take their
    // content along), or a lone '<' that is text.
    std::size_t Markup(std::size_t i) {
        const std::string_view rest = in_.substr(i);
        if (rest.starts_with("<!--")) {
            EndTextRun();
            const std::size_t end = in_.find("-->", i + 4);
            return end == std::string_view::npos ? in_.size() : end + 3;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            EndTextRun();
            const std::size_t end = in_.find('>', i);
            return end == std::string_view::npos ? in_.size() : end + 1;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        std::size_t j = i + (closing ? 2 : 1);
        if (j >= in_.size() || !IsAsciiLetter(in_[j])) {
            out_ += '<';
            return i + 1;
        }
        EndTextRun();
        std::string name;
        while (j < in_.size() && (IsAsciiLetter(in_[j]) || (in_[j] >= '0' && in_[j] <= '9') ||
                                  in_[j] == '-' || in_[j] == ':')) {
            if (name.size() < 16) {
                name += Lower(in_[j]);
            }
            ++j;
        }
        const std::size_t end = TagEnd(j);
        if (BreaksWords(name)) {
            Space();
        }
        if (closing) {
            return end;
        }
        if (!mainStart_ && MarksMainText(name, in_.substr(j, end - j))) {
            mainStart_ = out_.size();
        }
        if (name == "script" || name == "style" || name == "title") {
            const std::size_t close = FindEndTag(in_, end, name);
            const std::size_t contentEnd = close == std::string_view::npos ? in_.size() : close;
            if (name == "title" && title_.empty() && end < contentEnd) {
                title_ = TitleText(in_.substr(end, contentEnd - end));
            }
            return contentEnd;
        }
        return end;
    }

    // Past the '>' that ends a tag whose attributes start at j; a quoted value may hold '>'.
    std::size_t TagEnd(std::size_t j) const {
        while (j < in_.size()) {
            const char c = in_[j];
            if (c == '>') {
                return j + 1;
            }
            if (c == '"' || c == '\'') {
                const std::size_t close = in_.find(c, j + 1);
                if (close == std::string_view::npos) {
                    return in_.size();
                }
                j = close + 1;
                continue;
            }
            ++j;
        }
        return in_.size();
    }

    static std::string TitleText(std::string_view content) {
        // A title holds no markup: its text is read as such, entities decoded.
        std::string title = TextReader(content, true).Read().text;
        if (title.size() > kTitleLimit) {
            // A list holds a title for every page found: a book of long titles must not fill memory.
            std::size_t cut = kTitleLimit;
            while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0u) == 0x80u) {
                --cut;
            }
            title.resize(cut);
        }
        return title;
    }

    static std::string Trimmed(std::string text) {
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        if (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
        }
        return text;
    }

    std::string_view in_;
    bool html_;
    std::string out_;
    std::string title_;
    // Where the text after the last tag begins in out_.
    std::size_t runStart_ = 0;
    std::optional<std::size_t> mainStart_;
};

// The folded form of the typographic quote whose UTF-8 bytes start at text[i] (0xE2 0x80 xx), or 0.
char PlainQuote(std::string_view text, std::size_t i) {
    if (i + 2 >= text.size() || text[i] != '\xE2' || text[i + 1] != '\x80') {
        return 0;
    }
    switch (static_cast<unsigned char>(text[i + 2])) {
    case 0x98: // left single quotation mark
    case 0x99: // right single quotation mark, the typographic apostrophe
    case 0x9A: // single low-9
    case 0x9B: // single high-reversed-9
        return '\'';
    case 0x9C: // left double quotation mark
    case 0x9D: // right double quotation mark
    case 0x9E: // double low-9
    case 0x9F: // double high-reversed-9
        return '"';
    default:
        return 0;
    }
}

constexpr std::size_t kQuoteLength = 3;

} // namespace

std::string AsUtf8(std::string_view bytes) {
    return support::TextFromWindows(bytes);
}

ReaderText ReadPageText(std::string_view bytes, bool html) {
    // A page in UTF-8 (nearly every one) is read where it lies, without a copy.
    return support::IsValidUtf8(bytes) ? TextReader(bytes, html).Read()
                                       : TextReader(support::Windows1252ToUtf8(bytes), html).Read();
}

std::string FoldForMatch(std::string_view text) {
    std::string folded;
    folded.resize(text.size());
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\xE2') {
            if (const char quote = PlainQuote(text, i); quote != 0) {
                folded[o++] = quote;
                i += kQuoteLength - 1;
                continue;
            }
        }
        folded[o++] = Lower(c);
    }
    folded.resize(o);
    return folded;
}

std::string MatchForm(std::string_view phrase) {
    return FoldForMatch(TextReader(AsUtf8(phrase), false).Read().text);
}

Occurrences FindOccurrences(std::string_view foldedText, std::string_view foldedPhrase) {
    Occurrences found;
    if (foldedPhrase.empty()) {
        return found;
    }
    std::size_t from = 0;
    while (from + foldedPhrase.size() <= foldedText.size()) {
        const void* hit = memmem(foldedText.data() + from, foldedText.size() - from, foldedPhrase.data(),
                                 foldedPhrase.size());
        if (hit == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - foldedText.data());
        if (found.count++ == 0) {
            found.first = at;
        }
        from = at + foldedPhrase.size();
    }
    return found;
}

std::size_t OffsetBeforeFolding(std::string_view text, std::size_t foldedOffset) {
    std::size_t i = 0;
    for (std::size_t folded = 0; folded < foldedOffset && i < text.size(); ++folded) {
        i += PlainQuote(text, i) != 0 ? kQuoteLength : 1;
    }
    return std::min(i, text.size());
}

} // namespace vellumark::search
