/*
 * Checks how a reference naming a file with bytes above 127 becomes the bytes the page view reads.
 * HtmlEncoding or StyleSheetEncoding picks an encoding from the start of the text, and
 * ReferenceAsRead gives the name as read under that encoding.
 */
#include "references/page_encoding.h"

#include <gtest/gtest.h>

namespace vellumark::references {
namespace {

// A name with bytes above 127 is asked for as the page view reads the page: "café" in the encoding
// the page declares, or in Windows-1252 when it declares none.
TEST(PageEncoding, ANameIsReadInTheEncodingThePageDeclares) {
    struct Case {
        const char* what;
        std::string head;
        bool styleSheet;
        std::string reference;
        std::string asRead;
    };
    const std::string utf8 = "caf\xC3\xA9.htm";
    const std::string windows = "caf\xE9.htm";
    // é is C3 A9 in UTF-8 and E9 in Windows-1252. Read as Windows-1252, C3 A9 becomes Ã© and so C3
    // 83 C2 A9, while a lone E9 under UTF-8 becomes the replacement character EF BF BD. An
    // encoding other than these leaves the bytes alone, and percent escapes are not decoded here.
    const std::vector<Case> cases{
        {"no declaration", "<html><head><title>t</title>", false, windows, utf8},
        {"no declaration, UTF-8 bytes", "<html>", false, utf8, "caf\xC3\x83\xC2\xA9.htm"},
        {"meta charset", "<html><META CharSet=\"UTF-8\">", false, utf8, utf8},
        {"meta charset, Windows byte", "<meta charset=utf-8>", false, windows, "caf\xEF\xBF\xBD.htm"},
        {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
         false, windows, utf8},
        {"Latin-1 label", "<meta charset='ISO-8859-1'>", false, windows, utf8},
        {"byte-order mark", "\xEF\xBB\xBF<html>", false, utf8, utf8},
        {"another encoding", "<meta charset=\"shift_jis\">", false, windows, windows},
        {"escapes stay bytes", "<meta charset=utf-8>", false, "caf%E9.htm", "caf%E9.htm"},
        {"style sheet, UTF-8 bytes", "body {}", true, utf8, utf8},
        {"style sheet, Windows byte", "body {}", true, windows, utf8},
        {"style sheet @charset", "@charset \"windows-1252\";", true, utf8, "caf\xC3\x83\xC2\xA9.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextEncoding encoding = c.styleSheet ? StyleSheetEncoding(c.head) : HtmlEncoding(c.head);
        EXPECT_EQ(ReferenceAsRead(c.reference, encoding), c.asRead);
    }
}

} // namespace
} // namespace vellumark::references
