#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::references {

// How a page uses what a reference names. Sources and style sheets are read while the page itself
// loads (pictures, frames, style sheets and what they import); links are followed only when the
// reader clicks them.
enum class ReferenceUse { Link, Source, Style };

struct Reference {
    std::string text; // as written, before any decoding
    ReferenceUse use = ReferenceUse::Link;
};

// The references a page or style sheet makes: the values of href, src and background attributes
// (quoted or not, any letter case), and url(...) and @import in style text. HTML may hold style
// text too (style elements and attributes), so both kinds are searched in HTML; a style sheet is
// searched for style text only. Not a full parser: it reads what books of this kind write.
std::vector<Reference> FindReferences(std::string_view text, bool styleSheetOnly);

// The files whose references are followed, by their name in lower case: style sheets (".css" at
// the end) and HTML pages (".htm" anywhere, the same test the page hooks make for a page, so every
// page they show has been scanned).
bool IsStyleSheetName(std::string_view foldedName);
bool IsHtmlPageName(std::string_view foldedName);

// The path, below the book's root, that `reference` names when written in a file whose folder
// below the root is `folder` (components, outermost first): a backslash separates folders like a
// slash, percent escapes are decoded, a query or fragment is dropped, "." and ".." are applied.
// Nothing for what names no file of the book: an address with a scheme ("http:", "mailto:",
// "javascript:"), an absolute path, a bare fragment, or one whose ".." would leave the root.
std::optional<std::vector<std::string>> ResolveReference(const std::vector<std::string>& folder,
                                                         std::string_view reference);

// The components of a relative path ("a/b/c.htm"), empty ones and "." dropped; nothing when a
// ".." would climb above the start.
std::optional<std::vector<std::string>> SplitRelativePath(std::string_view path);

} // namespace vellumark::references
