#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumark::search {

// The title a list of pages shows for one page: the text of its <title> element (entities
// decoded, white space run together), else the file name part of its path. `head` is the start
// of the file; `html` says whether the page is an HTML page (only those are looked into).
std::string PageTitle(std::string_view path, std::string_view head, bool html);

// How much of a page is read for its title: the head of any page that has one.
inline constexpr std::size_t kTitleHead = std::size_t{16} * 1024;
// The longest title kept, in bytes; a longer one is cut before a whole character.
inline constexpr std::size_t kTitleLimit = 512;

// A short piece of a page around one match, as a list shows it: readable UTF-8 text (markup
// left out of an HTML page's context, entities decoded, white space run together, bytes that
// are not UTF-8 shown as U+FFFD) with the matched bytes marked.
struct Snippet {
    std::string text;
    std::size_t markStart = 0;  // byte offset of the match in text
    std::size_t markLength = 0; // its length in bytes
};

// The context bytes read around a match: this many before it and after it.
inline constexpr std::size_t kSnippetBefore = 80;
inline constexpr std::size_t kSnippetAfter = 120;

// Builds the snippet from the bytes before the match, the match and the bytes after it, as read
// from the file (at most the context lengths above; they may start or end inside a character).
Snippet MakeSnippet(std::string_view before, std::string_view match, std::string_view after, bool html);

} // namespace vellumark::search
