/*
 * Rewrites an open-dialog filter so that every ASCII letter in its pattern fields matches either
 * case. Captions are left unchanged. AnyLetterCaseFilter splits the filter on '|' and sends every
 * second field through AnyLetterCasePattern.
 */
#include "app/any_case_filter.h"

namespace vellumark::app {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string AnyLetterCasePattern(const std::string& pattern) {
    std::string result;
    bool inBracket = false; // letters of a bracket the pattern already holds stay as they are
    for (const char c : pattern) {
        if (c == '[') {
            inBracket = true;
        } else if (c == ']') {
            inBracket = false;
        }
        // The closing ']' has already cleared inBracket by this point, but it is copied unchanged
        // because it is not a letter.
        if (inBracket || !IsAsciiLetter(c)) {
            result += c;
            continue;
        }
        // Setting bit 0x20 gives an ASCII letter's lower case and clearing it gives the upper
        // case: 'M' (0x4D) becomes 'm' (0x6D) and 'M'.
        const char lower = static_cast<char>(c | 0x20);
        const char upper = static_cast<char>(c & ~0x20);
        result += '[';
        result += lower;
        result += upper;
        result += ']';
    }
    return result;
}

} // namespace

std::string AnyLetterCaseFilter(const std::string& filter) {
    // Fields alternate: caption, patterns, caption, patterns, ...
    std::string result;
    std::size_t start = 0;
    // The first field is a caption, so "Web|*.htm" becomes "Web|*.[hH][tT][mM]". An empty filter
    // returns an empty string.
    for (bool patterns = false;; patterns = !patterns) {
        const std::size_t bar = filter.find('|', start);
        const std::string field =
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        result += patterns ? AnyLetterCasePattern(field) : field;
        if (bar == std::string::npos) {
            return result;
        }
        result += '|';
        start = bar + 1;
    }
}

} // namespace vellumark::app
