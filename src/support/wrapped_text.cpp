#include "support/wrapped_text.h"

#include <vector>

namespace vellumark::support {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the longest start of `word` no wider than `maxWidth`, ending at a character
// boundary and, where one fits, right after a folder separator; at least one character.
std::size_t FittingStart(std::string_view word, int maxWidth, const TextWidth& width) {
    std::size_t fits = 0;
    std::size_t afterSeparator = 0;
    for (std::size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && IsContinuationByte(word[end])) {
            continue;
        }
        if (width(word.substr(0, end)) > maxWidth) {
            break;
        }
        fits = end;
        if (word[end - 1] == '/' || word[end - 1] == '\\') {
            afterSeparator = end;
        }
    }
    if (fits == 0) {
        // Not even one character fits: it goes on a line of its own.
        fits = 1;
        while (fits < word.size() && IsContinuationByte(word[fits])) {
            ++fits;
        }
        return fits;
    }
    return afterSeparator != 0 && fits < word.size() ? afterSeparator : fits;
}

void WrapLine(std::string_view line, int maxWidth, const TextWidth& width, std::string& out) {
    std::vector<std::string> lines;
    std::string current;
    bool started = false; // `current` holds the line's first word (which may be empty)
    std::size_t begin = 0;
    while (begin <= line.size()) {
        const std::size_t space = std::min(line.find(' ', begin), line.size());
        std::string_view word = line.substr(begin, space - begin);
        begin = space + 1;
        if (started) {
            const std::string joined = current + " " + std::string(word);
            if (width(joined) <= maxWidth) {
                current = joined;
                continue;
            }
            lines.push_back(current);
        }
        while (width(word) > maxWidth) {
            const std::size_t cut = FittingStart(word, maxWidth, width);
            if (cut >= word.size()) {
                break; // a last piece wider than the line: it starts the next line all the same
            }
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        current = std::string(word);
        started = true;
    }
    lines.push_back(current);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? "" : "\n") + lines[i];
    }
}

} // namespace

std::string WrapText(std::string_view text, int maxWidth, const TextWidth& width) {
    std::string out;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find('\n', begin);
        WrapLine(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin),
                 maxWidth, width, out);
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        begin = end + 1;
    }
}

} // namespace vellumark::support
