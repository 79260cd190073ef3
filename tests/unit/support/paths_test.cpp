/*
 * Table tests for two path helpers: WithTrailingSlash must leave exactly one trailing slash, and
 * IsPageAddress must accept and refuse the listed addresses.
 */
#include "support/paths.h"

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

TEST(Paths, WithTrailingSlashAddsExactlyOne) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {{"", "/"}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"a/b", "a/b/"}};
    for (const auto& c : cases) {
        // Quoting the folder in the failure message keeps the empty-string case readable.
        EXPECT_EQ(WithTrailingSlash(c.folder), c.expected) << '"' << c.folder << '"';
    }
}

TEST(Paths, PageAddresses) {
    // Case is ignored, a fragment is allowed, and a page-like name anywhere in the path counts, as
    // x.htmlx and Docs.Htm/logo.gif show.
    for (const char* yes : {"/b/index.htm", "/b/INDEX.HTML", "/b/a.htm#part", "/b/notes.TXT", "/b/x.htmlx",
                            "/b/Docs.Htm/logo.gif"}) {
        EXPECT_TRUE(IsPageAddress(yes)) << yes;
    }
    for (const char* no : {"/b/logo.gif", "/b/song.wav", "/b/htm", "", "/b/a.ht m"}) {
        EXPECT_FALSE(IsPageAddress(no)) << no;
    }
}

} // namespace
} // namespace vellumark::support
