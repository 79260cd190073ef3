#include "references/reference_scan.h"

#include <gtest/gtest.h>

namespace vellumark::references {
namespace {

TEST(FindReferences, TakesAttributesAndStyleTextAsBooksWriteThem) {
    const std::string page = "<BODY BACKGROUND=Paper.GIF>\r\n"
                             "<a HREF = \"Chapter.HTML#top\">c</a> <img\tsrc='IMAGES\\Logo.PNG'>\n"
                             "<frame src=Nav.HTM name=nav><area shape=rect href=Map.htm>\n"
                             "<div style=\"background-image: url( 'Dot.gif' )\"></div>\n"
                             "<style>@import \"Print.CSS\"; @import url(Screen.css);</style>\n"
                             "<img data-src=\"not.png\" srcset=\"no.png 2x\"><a href=\"\">empty</a>";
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
    };
    EXPECT_EQ(got, expected);
}

TEST(FindReferences, AStyleSheetIsReadForStyleTextOnly) {
    const auto found = FindReferences("a { background: URL(\"../Img/Back.GIF\") }\n@IMPORT 'Other.CSS';\n"
                                      "/* href=no.htm */",
                                      true);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text, "../Img/Back.GIF");
    EXPECT_EQ(found[1].text, "Other.CSS");
}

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
