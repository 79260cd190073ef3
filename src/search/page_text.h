#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumark::search {

// The longest title kept, in bytes; a longer one is cut before a whole character.
inline constexpr std::size_t kTitleLimit = 512;

// How much of a page is read for its title alone: the head of any page that has one.
inline constexpr std::size_t kTitleHead = std::size_t{16} * 1024;

// The title of a page from its first bytes `head`: its <title> as the reader reads it (HTML pages
// only), else the file name part of `path`.
std::string PageTitle(std::string_view path, std::string_view head, bool html);

// The title a list of pages shows for one page: its <title> text, else the file name part of its
// path (a text page's title is always its name).
std::string RowTitle(std::string_view path, const std::string& pageTitle);

// A short piece of a page's text around one match, as a list shows it, with the match marked.
struct Snippet {
    std::string text;
    std::size_t markStart = 0;  // byte offset of the match in text
    std::size_t markLength = 0; // its length in bytes
};

// About this much of the text is shown before and after a match; the piece then ends at a word's
// edge, and an ellipsis says where the text goes on.
inline constexpr std::size_t kSnippetBefore = 80;
inline constexpr std::size_t kSnippetAfter = 120;
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The snippet around text[start, start + length) of a reader's text (UTF-8, white space run
// together). The context begins no earlier than `textStart` (where the page's main text begins).
Snippet SnippetAround(std::string_view text, std::size_t start, std::size_t length,
                      std::size_t textStart = 0);

} // namespace vellumark::search
