/*
 * Splits file contents into lines under three sets of rules and writes lines back with CRLF. Page
 * text breaks only at CR and stops at byte 26. INI text breaks at CR, LF or CRLF and stops at byte
 * 0. SplitLinesKeepingEnds stops nowhere and keeps every ending. JoinTextLines builds on
 * AppendTextLine.
 */
#include "support/text_lines.h"

namespace vellumark::support {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
// The old end-of-file mark of text files: pages written by old editors may carry one.
constexpr char EndOfText = 26;

} // namespace

std::vector<std::string> SplitPageLines(std::string_view bytes) {
    const auto end = bytes.find(EndOfText);
    if (end != std::string_view::npos) {
        // Everything from the first byte 26 on is dropped, even when it stands in the middle of
        // the input.
        bytes = bytes.substr(0, end);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto cr = bytes.find(CarriageReturn, start);
        if (cr == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, cr - start));
        start = cr + 1;
        // Only one LF after a CR is consumed: "a\rb\r\n\nc" gives "a", "b" and "\nc".
        if (start < bytes.size() && bytes[start] == LineFeed) {
            ++start;
        }
    }
    return lines;
}

std::vector<std::string> SplitIniLines(std::string_view bytes) {
    const auto end = bytes.find('\0');
    if (end != std::string_view::npos) {
        bytes = bytes.substr(0, end);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto brk = bytes.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, brk - start));
        start = brk + 1;
        // An LF is skipped only when it follows a CR, so "a\n\rb" has two breaks and gives "a", ""
        // and "b".
        if (bytes[brk] == CarriageReturn && start < bytes.size() && bytes[start] == LineFeed) {
            ++start;
        }
    }
    return lines;
}

std::vector<TextLine> SplitLinesKeepingEnds(std::string_view bytes) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        const std::size_t endingSize =
            bytes[end] == CarriageReturn && end + 1 < bytes.size() && bytes[end + 1] == LineFeed ? 2 : 1;
        // The end + 1 bound makes a final lone CR an ending of one byte; "a\r\nb\n" gives
        // {"a","\r\n"} and {"b","\n"}.
        lines.push_back(
            {std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, endingSize))});
        start = end + endingSize;
    }
    return lines;
}

void AppendTextLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append(WrittenLineEnd);
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        // The exact size is reserved first: {"a","bc"} needs 1+2+2+2 = 7 bytes, "a\r\nbc\r\n". No
        // lines gives an empty string.
        size += line.size() + WrittenLineEnd.size();
    }
    std::string out;
    out.reserve(size);
    for (const auto& line : lines) {
        AppendTextLine(out, line);
    }
    return out;
}

} // namespace vellumark::support
