#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::support {

// The one place that decides how text files are split into lines and written back. Pages, page
// backups, the book tool and the INI text reader all go through here, so a file the tool writes
// reads back line for line in the viewer.

// Page files: a carriage return ends a line and a line feed right after it is skipped; a lone line
// feed is an ordinary byte inside a line; byte 26 ends the input. A final line without a carriage
// return still counts; a carriage return at the very end adds no empty line after it. Empty input
// has no lines.
std::vector<std::string> SplitPageLines(std::string_view bytes);

// INI text: a line ends at a carriage return, a line feed, or a carriage return and line feed
// pair; byte 0 ends the content. A break at the very end adds no empty line after it.
std::vector<std::string> SplitIniLines(std::string_view bytes);

// A line of a text kept as it was written, for rewriting a file the reader edited by hand: the
// book tool changes the configuration's values and leaves every other byte as it stood.
struct TextLine {
    std::string text;   // without its line ending
    std::string ending; // "\r\n", "\n", "\r" or "" for a last line without one

    bool operator==(const TextLine&) const = default;
};
// Splits at a carriage return, a line feed, or the pair of them, keeping each line's ending, so
// that joining text and ending of every line gives back the input exactly.
std::vector<TextLine> SplitLinesKeepingEnds(std::string_view bytes);

// Every line written ends with a carriage return and a line feed, the last one included.
inline constexpr std::string_view WrittenLineEnd = "\r\n";
void AppendTextLine(std::string& out, std::string_view line);
std::string JoinTextLines(const std::vector<std::string>& lines);

} // namespace vellumark::support
