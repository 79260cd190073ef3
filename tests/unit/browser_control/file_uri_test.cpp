#include "browser_control/file_uri.h"

#include <gtest/gtest.h>

namespace vellumark::browser_control {
namespace {

TEST(FileUriTest, PathsRoundTripThroughUris) {
    const std::string paths[] = {
        "/tmp/book/index.html",
        "/tmp/a folder/page #1.htm",  // blanks and a '#' that would otherwise start a fragment
        "/tmp/100%/x?.txt",           // '%' and '?' must not be read back as escapes or a query
        "/tmp/caf\xc3\xa9/p\xe9.htm", // UTF-8 and a Latin-1 byte kept as they are
        "/",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string uri = FileUriFromPath(path);
        EXPECT_EQ(uri.rfind("file:///", 0), 0u);
        EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos) << uri;
        EXPECT_EQ(PathFromFileUri(uri), path);
    }
}

TEST(FileUriTest, ReadsTheFormsAWebViewReports) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b/c.htm", "/tmp/a b/c.htm"},
        {"FILE:///tmp/x.htm", "/tmp/x.htm"},
        {"file://localhost/tmp/x.htm", "/tmp/x.htm"},
        {"file:/tmp/x.htm", "/tmp/x.htm"},
        {"file:///tmp/x.htm#part2", "/tmp/x.htm"},
        {"file:///tmp/x.htm?q=1", "/tmp/x.htm"},
        {"file:///tmp/bad%zzescape%4", "/tmp/bad%zzescape%4"}, // malformed escapes stay as written
        {"file:///tmp/nul%00.htm", std::nullopt},              // a zero byte cannot be in a path
        {"file://otherhost/tmp/x.htm", std::nullopt},
        {"file://", std::nullopt},
        {"http://example.org/index.htm", std::nullopt},
        {"about:blank", std::nullopt},
        {"data:text/html,hi", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(PathFromFileUri(c.uri), c.path);
    }
}

} // namespace
} // namespace vellumark::browser_control

namespace vellumark::browser_control {
namespace {

TEST(FileUriTest, OnlyAFragmentOnTheShownAddressIsASameDocumentJump) {
    struct Case {
        const char* current;
        const char* target;
        bool jump;
    } cases[] = {
        {"file:///b/page.htm", "file:///b/page.htm#part2", true},
        {"file:///b/page.htm#part1", "file:///b/page.htm#part2", true},
        {"file:///b/page.htm#part1", "file:///b/page.htm", false}, // back to the top reloads
        {"file:///b/page.htm", "file:///b/page.htm", false},       // a reload
        {"file:///b/page.htm", "file:///b/other.htm#part2", false},
        {"file:///b/page.htm?x=1", "file:///b/page.htm#part2", false},
        {"", "file:///b/page.htm#part2", false}, // nothing shown yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.target);
        EXPECT_EQ(IsSameDocumentJump(c.current, c.target), c.jump);
    }
}

// A name escaped in its Windows-1252 bytes is loaded under its UTF-8 spelling, the one the
// extraction writes; UTF-8 addresses and other schemes are left as they are.
TEST(FileUriTest, WindowsBytesAreRespelledInUtf8) {
    EXPECT_EQ(WindowsSpelledFileUri("file:///tmp/book/caf%E9.htm"), "file:///tmp/book/caf%C3%A9.htm");
    EXPECT_EQ(WindowsSpelledFileUri("file:///tmp/caf%C3%A9/Pr%E9face%201.htm?x=%E9#Part%E9"),
              "file:///tmp/caf%C3%A9/Pr%C3%A9face%201.htm?x=%E9#Part%E9");
    EXPECT_EQ(WindowsSpelledFileUri("file:///tmp/book/caf%C3%A9.htm"), std::nullopt);
    EXPECT_EQ(WindowsSpelledFileUri("file:///tmp/book/index.htm#top"), std::nullopt);
    EXPECT_EQ(WindowsSpelledFileUri("http://example.org/caf%E9.htm"), std::nullopt);
}

} // namespace
} // namespace vellumark::browser_control
