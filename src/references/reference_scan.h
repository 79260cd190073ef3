#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::references {

// How a page uses what a reference names. Sources and style sheets are read while the page itself
// loads (pictures, media, frames and objects, style sheets and what they import), and so are
// resources (icons, the pictures an SVG drawing places, preloads), which unlike a source never show
// as a page of their own; links are followed only when the reader clicks them.
enum class ReferenceUse { Link, Source, Style, Resource };

struct Reference {
    std::string text; // as written, before any decoding
    ReferenceUse use = ReferenceUse::Link;
};

// Finds the references a page or style sheet makes: the values of every attribute of HTML and SVG
// through which a page loads or links a file (href and xlink:href, src, srcset and imagesrcset,
// data, poster, background, lowsrc, dynsrc, longdesc), quoted or not, in any letter case, and
// url(...) and @import in style text. An href is a link on <a> and <area> (and wherever the element
// is not known), a resource elsewhere (<link>, an SVG <image> or <use>). HTML may hold style text too
// (style elements and attributes), so both kinds are searched in HTML; a style sheet is searched for
// style text only. Not a full parser: it reads what books of this kind write.
class ReferenceFinder {
public:
    using Found = std::function<void(const Reference&)>;

    static constexpr std::size_t MaxReferenceLength = 4096; // the longest path Linux takes

    ReferenceFinder(bool styleSheetOnly, Found found);

    // Hands on every reference that ends within the text given so far.
    void Feed(std::string_view piece);
    // The text has ended: hands on what is left.
    void Finish();

private:
    void Scan(bool atEnd);

    bool styleSheetOnly_;
    Found found_;
    std::string element_;      // the name of the tag the scan is in, in lower case
    std::string window_;       // text not scanned yet, after a few bytes already scanned
    std::size_t scanFrom_ = 0; // where in window_ the scan goes on
};

// All the references of a whole text (see ReferenceFinder).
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
