/*
 * Tests the reference scanner. FindReferences reads a whole page, or with its flag set a style
 * sheet, and returns each file reference with how it is used. ReferenceFinder does the same over
 * text fed in pieces, reporting through a callback, with Finish giving what the end of the text
 * completes. ResolveReference turns one reference into path parts below the book's root, or into
 * nothing.
 */
#include "references/reference_scan.h"

#include <gtest/gtest.h>

namespace vellumark::references {
namespace {

using Found = std::vector<std::pair<std::string, ReferenceUse>>;

// Attribute names match in any case, with spaces allowed around the equals sign. The text is kept
// raw, with its fragment and backslash, srcset keeps only the address before its descriptor,
// data-src is skipped and an empty href gives nothing.
TEST(FindReferences, TakesAttributesAndStyleTextAsBooksWriteThem) {
    const std::string page = "<BODY BACKGROUND=Paper.GIF>\r\n"
                             "<a HREF = \"Chapter.HTML#top\">c</a> <img\tsrc='IMAGES\\Logo.PNG'>\n"
                             "<frame src=Nav.HTM name=nav><area shape=rect href=Map.htm>\n"
                             "<div style=\"background-image: url( 'Dot.gif' )\"></div>\n"
                             "<style>@import \"Print.CSS\"; @import url(Screen.css);</style>\n"
                             "<img data-src=\"not.png\" srcset=\"no.png 2x\"><a href=\"\">empty</a>";
    // false: read as an HTML page, so attributes count as well as style text.
    const auto found = FindReferences(page, false);
    std::vector<std::pair<std::string, ReferenceUse>> got;
    got.reserve(found.size());
    for (const auto& reference : found) {
        got.emplace_back(reference.text, reference.use);
    }
    const std::vector<std::pair<std::string, ReferenceUse>> expected = {
        {"Paper.GIF", ReferenceUse::Source},
        {"Chapter.HTML#top", ReferenceUse::Link},
        {"IMAGES\\Logo.PNG", ReferenceUse::Source},
        {"Nav.HTM", ReferenceUse::Source},
        {"Map.htm", ReferenceUse::Link},
        {"Dot.gif", ReferenceUse::Style},
        {"Print.CSS", ReferenceUse::Style},
        {"Screen.css", ReferenceUse::Style},
        {"no.png", ReferenceUse::Source},
    };
    EXPECT_EQ(got, expected);
}

// Every attribute through which a page loads a file is read, with how the page uses the file: what
// loads with the page is written before it shows.
TEST(FindReferences, TakesEveryLoadingAttributeOfHtmlAndSvg) {
    struct Case {
        const char* page;
        Found expected;
    };
    // SVG image and use and the icon and preload links count as Resource; anchors, area and
    // longdesc count as Link; other loads count as Source. srcset lists split at commas with
    // spaces around them, and attributes are taken even before any tag. Look-alike names, or an
    // attribute written inside a quoted value, give nothing.
    const std::vector<Case> cases{
        {"<object data=\"Movie.HTM\"></object><embed src=clip.swf>",
         {{"Movie.HTM", ReferenceUse::Source}, {"clip.swf", ReferenceUse::Source}}},
        {"<img src=a.png srcset=\"b.png 2x, c.png 3x\">",
         {{"a.png", ReferenceUse::Source}, {"b.png", ReferenceUse::Source}, {"c.png", ReferenceUse::Source}}},
        {"<img srcset='v.png, w.png ,x.png 100w'>",
         {{"v.png", ReferenceUse::Source}, {"w.png", ReferenceUse::Source}, {"x.png", ReferenceUse::Source}}},
        {"<picture><source srcset=\"d.webp\" type=image/webp><source src=e.png></picture>",
         {{"d.webp", ReferenceUse::Source}, {"e.png", ReferenceUse::Source}}},
        {"<VIDEO POSTER=f.jpg SRC=g.mp4><track src=h.vtt></VIDEO><audio src=i.ogg></audio>",
         {{"f.jpg", ReferenceUse::Source},
          {"g.mp4", ReferenceUse::Source},
          {"h.vtt", ReferenceUse::Source},
          {"i.ogg", ReferenceUse::Source}}},
        {"<input type=image src=j.gif>", {{"j.gif", ReferenceUse::Source}}},
        {"<svg><image href=\"k.png\"/><image xlink:href=\"l.png\"/><use xlink:href=\"sprite.svg#m\"/>"
         "<a xlink:href=\"n.htm\">n</a></svg>",
         {{"k.png", ReferenceUse::Resource},
          {"l.png", ReferenceUse::Resource},
          {"sprite.svg#m", ReferenceUse::Resource},
          {"n.htm", ReferenceUse::Link}}},
        {"<link rel=\"shortcut icon\" href=favicon.ico><link rel=preload as=image imagesrcset=\"o.png 1x, "
         "p.png 2x\">",
         {{"favicon.ico", ReferenceUse::Resource},
          {"o.png", ReferenceUse::Resource},
          {"p.png", ReferenceUse::Resource}}},
        {"<img lowsrc=q.gif dynsrc=r.avi longdesc=s.htm>",
         {{"q.gif", ReferenceUse::Source}, {"r.avi", ReferenceUse::Source}, {"s.htm", ReferenceUse::Link}}},
        {"<a\nhref=t.htm>t</a><AREA shape=rect HREF=u.htm>",
         {{"t.htm", ReferenceUse::Link}, {"u.htm", ReferenceUse::Link}}},
        {"text href=before-any-tag.htm", {{"before-any-tag.htm", ReferenceUse::Link}}},
        {"<img data-src=no.png xsrc=no2.png data-href=no.htm alt=\"src=no3.png\">", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Found got;
        for (const auto& reference : FindReferences(c.page, false)) {
            got.emplace_back(reference.text, reference.use);
        }
        EXPECT_EQ(got, c.expected);
        // Every piece size from 1 up to one short of the page, so each case is also cut at every
        // offset.
        for (std::size_t size = 1; size < std::string_view(c.page).size(); ++size) {
            Found pieces;
            ReferenceFinder finder(false, [&pieces](const Reference& reference) {
                pieces.emplace_back(reference.text, reference.use);
            });
            const std::string_view page = c.page;
            for (std::size_t at = 0; at < page.size(); at += size) {
                finder.Feed(page.substr(at, size));
            }
            finder.Finish();
            EXPECT_EQ(pieces, c.expected) << "pieces of " << size;
        }
    }
}

TEST(FindReferences, AStyleSheetIsReadForStyleTextOnly) {
    // Only url() and @import count, in any case; the href inside the comment is not taken.
    const auto found = FindReferences("a { background: URL(\"../Img/Back.GIF\") }\n@IMPORT 'Other.CSS';\n"
                                      "/* href=no.htm */",
                                      true);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text, "../Img/Back.GIF");
    EXPECT_EQ(found[1].text, "Other.CSS");
}

// Feeds text in pieces of pieceSize, the last possibly shorter, and gathers what the finder
// reports, including what Finish adds.
Found InPieces(std::string_view text, bool styleSheetOnly, std::size_t pieceSize) {
    Found found;
    ReferenceFinder finder(styleSheetOnly, [&found](const Reference& reference) {
        found.emplace_back(reference.text, reference.use);
    });
    for (std::size_t at = 0; at < text.size(); at += pieceSize) {
        finder.Feed(text.substr(at, pieceSize));
    }
    finder.Finish();
    return found;
}

// A page read in pieces gives what it gives read whole, wherever the pieces are cut: in an
// attribute's name, between it and its value, inside the value or its quotes.
TEST(ReferenceFinder, PiecesOfAnySizeFindWhatTheWholeTextDoes) {
    // Ends in an unclosed tag, so Last.gif comes only from the end of the text, for 10 references
    // as HTML; as a style sheet there are 3: url('Dot.gif'), @import "Print.CSS" and @import
    // url(Screen.css).
    const std::string page =
        "<BODY BACKGROUND=Paper.GIF>\r\n"
        "<a HREF = \"Chapter.HTML#top\">c</a> <img\tsrc='IMAGES\\Logo.PNG'>\n"
        "<frame src=Nav.HTM name=nav><area shape=rect href=Map.htm>\n"
        "<div style=\"background-image: url( 'Dot.gif' )\"></div>\n"
        "<style>@import \"Print.CSS\"; @import url(Screen.css);</style>\n"
        "<img data-src=\"not.png\" srcset=\"no.png 2x\"><a href=\"\">empty</a><img src=Last.gif";
    for (const bool styleSheetOnly : {false, true}) {
        Found whole;
        for (const auto& reference : FindReferences(page, styleSheetOnly)) {
            whole.emplace_back(reference.text, reference.use);
        }
        EXPECT_EQ(whole.size(), styleSheetOnly ? 3u : 10u);
        // Sizes up to the page's length, the largest being the whole page in one piece.
        for (std::size_t size = 1; size <= page.size(); ++size) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            EXPECT_EQ(InPieces(page, styleSheetOnly, size), whole);
        }
    }
}

TEST(ReferenceFinder, AReferenceTooLongToNameAFileIsLeftOut) {
    // A reference of exactly MaxReferenceLength is kept; one byte more, quoted or unquoted, is
    // dropped.
    const std::string longest(ReferenceFinder::MaxReferenceLength, 'a');
    const std::string page = "<img src=\"" + longest + "\"><img src=\"" + longest +
                             "b\"><img src=" + longest + "c><img src=\"" + std::string(100000, 'd') +
                             "<img src=after.gif>";
    // Small, block-sized and whole-text pieces, so the long values span many pieces or none.
    for (const std::size_t size : {std::size_t{7}, std::size_t{4096}, std::size_t{65536}, page.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(size));
        // The unclosed quote names nothing, as read whole; the attribute after it still counts.
        EXPECT_EQ(InPieces(page, false, size),
                  (Found{{longest, ReferenceUse::Source}, {"after.gif", ReferenceUse::Source}}));
    }
}

TEST(ReferenceFinder, EveryReferenceOfAPageOfManyPiecesIsFound) {
    std::size_t count = 0;
    ReferenceFinder finder(false, [&count](const Reference& reference) {
        EXPECT_EQ(reference.text, "a");
        ++count;
    });
    // 6000 references of 11 bytes each: 66000 bytes per feed, fed 200 times.
    const std::string piece = [] {
        std::string text;
        for (int i = 0; i < 6000; ++i) {
            text += "<img src=a>";
        }
        return text;
    }();
    for (int i = 0; i < 200; ++i) {
        finder.Feed(piece);
    }
    finder.Finish();
    EXPECT_EQ(count, 200u * 6000u);
}

// folder holds the referring file's folder as parts below the root. Backslashes separate like
// slashes, . and .. are applied, query and fragment are dropped and percent escapes are decoded.
// For "..\\Top.HTM#part" in {"book"}, .. removes book and #part is cut, giving {"Top.HTM"}.
// Anything that leaves the root, is absolute, has a scheme or drive, is empty or only a fragment,
// decodes to a NUL, or names the root itself gives nothing.
TEST(ResolveReference, NamesAPathBelowTheRootOrNothing) {
    using Path = std::vector<std::string>;
    struct Case {
        const char* reference;
        Path folder;
        std::optional<Path> expected;
    } cases[] = {
        {"Chapter.HTML", {}, Path{"Chapter.HTML"}},
        {"IMAGES\\Logo.PNG", {"book"}, Path{"book", "IMAGES", "Logo.PNG"}},
        {"..\\Top.HTM#part", {"book"}, Path{"Top.HTM"}},
        {"./a/./b/../C.htm?x=1", {}, Path{"a", "C.htm"}},
        {"My%20Page.HTM", {}, Path{"My Page.HTM"}},
        {"odd%5Cname.htm", {}, Path{"odd\\name.htm"}}, // an escaped backslash is part of the name
        {"  spaced.htm\r\n", {}, Path{"spaced.htm"}},
        {"../Out.htm", {}, std::nullopt}, // would leave the book
        {"../../etc/passwd", {"book"}, std::nullopt},
        {"a/../../b.htm", {}, std::nullopt},
        {"/etc/passwd", {}, std::nullopt},
        {"\\etc\\passwd", {}, std::nullopt},
        {"http://example.com/A.htm", {}, std::nullopt},
        {"mailto:someone", {}, std::nullopt},
        {"javascript:go('A.htm')", {}, std::nullopt},
        {"C:\\Book\\A.htm", {}, std::nullopt},
        {"#top", {}, std::nullopt},
        {"", {}, std::nullopt},
        {"bad%00.htm", {}, std::nullopt},
        {"book/..", {}, std::nullopt}, // the root itself is no file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(ResolveReference(c.folder, c.reference), c.expected);
    }
}

} // namespace
} // namespace vellumark::references
