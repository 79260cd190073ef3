#pragma once

#include <string>
#include <string_view>

namespace vellumark::references {

// The encoding the page view reads a page or style sheet in, as far as the names it refers to go:
// a name written with bytes above 127 is asked for as the characters those bytes stand for, in
// UTF-8 (escapes such as "%E9" stay bytes).
enum class TextEncoding {
    Utf8,
    Windows1252,
    Undeclared, // a style sheet that names none: UTF-8 where its bytes are UTF-8, else Windows-1252
    Other,      // any other declared encoding: its bytes are left as they are
};

// An HTML page's encoding, from its start (the first kilobyte or more): a byte-order mark, else the
// charset of a <meta> element; a page that declares none is read in Windows-1252, as the page view
// reads Western pages without a declaration.
TextEncoding HtmlEncoding(std::string_view head);

// A style sheet's encoding, from its start: a byte-order mark, else its @charset rule.
TextEncoding StyleSheetEncoding(std::string_view head);

// `reference` as the page view asks for it from a text in `encoding`.
std::string ReferenceAsRead(std::string_view reference, TextEncoding encoding);

} // namespace vellumark::references
