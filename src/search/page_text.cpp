#include "search/page_text.h"

#include "search/reader_text.h"

#include <algorithm>

namespace vellumark::search {
namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Where the context before a match begins: at most kSnippetBefore bytes back (never before
// `lowest`), after the first space in that stretch so that no word is shown in part. A stretch
// whose first space comes late (a long word, an address) is cut before a whole character instead,
// so the snippet keeps some context.
std::size_t ContextStart(std::string_view text, std::size_t start, std::size_t lowest) {
    if (start - lowest <= kSnippetBefore) {
        return lowest;
    }
    std::size_t from = start - kSnippetBefore;
    if (text[from - 1] == ' ') {
        return from;
    }
    if (const std::size_t space = text.find(' ', from); space < from + kSnippetBefore / 2) {
        return space + 1;
    }
    while (from < start && IsContinuation(text[from])) {
        ++from;
    }
    return from;
}

// Where the context after a match ends, the same way.
std::size_t ContextEnd(std::string_view text, std::size_t end) {
    if (text.size() - end <= kSnippetAfter) {
        return text.size();
    }
    std::size_t to = end + kSnippetAfter;
    if (text[to] == ' ') {
        return to;
    }
    if (const std::size_t space = text.rfind(' ', to);
        space != std::string_view::npos && space > end + kSnippetAfter / 2) {
        return space;
    }
    while (to > end && IsContinuation(text[to])) {
        --to;
    }
    return to;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

std::string RowTitle(std::string_view path, const std::string& pageTitle) {
    if (!pageTitle.empty()) {
        return pageTitle;
    }
    return std::string(path.substr(path.rfind('/') + 1));
}

std::string PageTitle(std::string_view path, std::string_view head, bool html) {
    return RowTitle(path, html ? ReadPageText(head, true).title : std::string());
}

Snippet SnippetAround(std::string_view text, std::size_t start, std::size_t length, std::size_t textStart) {
    start = std::min(start, text.size());
    length = std::min(length, text.size() - start);
    const std::size_t from = ContextStart(text, start, std::min(textStart, start));
    const std::size_t to = ContextEnd(text, start + length);
    Snippet snippet;
    if (from > std::min(textStart, start)) {
        snippet.text = std::string(kEllipsis) + " ";
    }
    const std::string before = Trimmed(text.substr(from, start - from));
    snippet.text += before;
    if (!before.empty() && text[start - 1] == ' ') {
        snippet.text += ' ';
    }
    snippet.markStart = snippet.text.size();
    snippet.markLength = length;
    snippet.text += text.substr(start, length);
    const std::string after = Trimmed(text.substr(start + length, to - start - length));
    if (!after.empty() && text[start + length] == ' ') {
        snippet.text += ' ';
    }
    snippet.text += after;
    if (to < text.size()) {
        snippet.text += " ";
        snippet.text += kEllipsis;
    }
    return snippet;
}

} // namespace vellumark::search
