/*
 * Holds the scrambler and page encryption to fixed stored samples. Each plain value must scramble
 * to its stored form and back, and a stored encrypted page must decrypt to the page a reader is
 * shown.
 */
#include "protect/page_decrypt.h"
#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "test_support/stored_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark::protect {
namespace {

namespace stored = vellumark::testing::stored;

TEST(StoredFormats, ScrambledValues) {
    struct Case {
        const char* what;
        std::string plain;
        std::string scrambled;
    } const cases[] = {
        {"every key position", stored::EveryKeyPositionText, stored::EveryKeyPositionScrambled},
        {"a [Security] Password", stored::ViewerPassword, stored::ViewerPasswordScrambled},
        {"the about text's first piece", stored::AboutFirstLine, stored::AboutFirstLineScrambled},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScrambleValue(c.plain), c.scrambled);
        EXPECT_EQ(UnscrambleValue(c.scrambled), c.plain);
    }
}

TEST(StoredFormats, DefaultViewerPasswordMeansNone) {
    EXPECT_EQ(DefaultViewerPassword(), stored::DefaultViewerPasswordScrambled);
    EXPECT_EQ(UnscrambleValue(stored::DefaultViewerPasswordScrambled), NoViewerPassword);
}

TEST(StoredFormats, EncryptedPage) {
    EXPECT_EQ(EncryptPageBytes(stored::PlainPage), stored::EncryptedPage);
    // A password callback that fails the test if called: this page has no password comment, so
    // decryption must never ask.
    const auto nothingAsked = [](const std::string&, const std::string&) {
        ADD_FAILURE() << "the page holds no password comment";
        return false;
    };
    EXPECT_EQ(DecryptPageBytes(stored::EncryptedPage, nothingAsked), stored::ShownPage);
    // Read in pieces that cut lines and line ends apart.
    EXPECT_EQ(DecryptPageBytes(stored::EncryptedPage, nothingAsked, 5), stored::ShownPage);
}

} // namespace
} // namespace vellumark::protect
