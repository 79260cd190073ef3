#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumark::search {

// A page's text as the reader reads it in the window, rather than its bytes as stored: markup
// left out (a tag never splits a phrase, yet a paragraph or a cell ends a word), entities
// decoded, every run of white space one space, nothing of scripts, styles or comments, and the
// lone pilcrow of a heading's link left out. Text that is not UTF-8 is read as Windows-1252 (a
// page written on Windows). What a page shows only after a password is the caller's to leave out
// (protect::UnansweredPage).
struct ReaderText {
    std::string text;  // UTF-8, with no leading or trailing space
    std::string title; // the <title> element's text, read the same way; empty when there is none
    // Where the page's main text begins in `text` (its first <main>, <article> or element with
    // role="main"; 0 when it marks none): a match there is what the reader came for, one in a
    // sidebar or a navigation bar before it is not.
    std::size_t mainStart = 0;
};

// `html`: the bytes are an HTML page; otherwise plain text, of which only white space is run
// together.
ReaderText ReadPageText(std::string_view bytes, bool html);

// The form in which phrases are compared: letters A-Z as a-z, typographic apostrophes and quotes
// as their plain forms. Keeps every other byte; never joins or splits a UTF-8 character.
std::string FoldForMatch(std::string_view text);

// The phrase as a reader means it: white space run together and trimmed, folded for matching.
std::string MatchForm(std::string_view phrase);

// Where the phrase's folded form occurs in a text's folded form.
struct Occurrences {
    std::size_t count = 0; // non-overlapping, from the start
    std::size_t first = 0; // offset of the first in the folded text, when count > 0
};
Occurrences FindOccurrences(std::string_view foldedText, std::string_view foldedPhrase);

// The offset in `text` of the character that starts at `foldedOffset` in FoldForMatch(text).
std::size_t OffsetBeforeFolding(std::string_view text, std::size_t foldedOffset);

// The text's bytes when they are UTF-8, else their reading as Windows-1252.
std::string AsUtf8(std::string_view bytes);

} // namespace vellumark::search
