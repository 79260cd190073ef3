/*
 * Checks that a book whose stored names are lower case still serves pages, style sheets, pictures,
 * command-line arguments and encrypted pages asked for in another letter case. Each test writes a
 * book through the fixture, runs the form's start-up, optionally drives the browser's
 * before-navigate and navigate-complete hooks by hand, and reads the results back under the
 * spelling that was asked for. The private folder is reached through Private(), and FormDestroy at
 * the end is expected to remove it.
 */
#include "app/path_checks.h"

#include "app/viewer_fixture.h"
#include "protect/page_format.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

class CaseTest : public testing::ViewerFixture {};

TEST_F(CaseTest, TheFirstPageFindsWhatItLoadsInAnyCaseBeforeItShows) {
    WriteBook({{"KESTRA.CFG", "[HTML]\r\nFirst=start.htm\r\n"},
               {"docs/start.htm", "<link rel=stylesheet href=\"..\\STYLES\\Book.CSS\"><img src=Logo.PNG>"},
               {"styles/book.css", "body { background: url(Paper.GIF) }"},
               {"styles/paper.gif", "paper"},
               {"docs/logo.png", "logo"},
               {"docs/next.htm", "next"}});
    Form().FormCreate();
    EXPECT_EQ(browser.navigated, std::vector<std::string>{Private("docs/start.htm")});
    // From docs/, "..\STYLES\Book.CSS" is expected at STYLES/Book.CSS, so backslashes count as
    // separators. Paper.GIF inside the sheet resolves against the sheet's own folder, giving
    // STYLES/Paper.GIF, while Logo.PNG stays beside the page in docs/.
    EXPECT_EQ(testing::ReadFile(Private("STYLES/Book.CSS")), "body { background: url(Paper.GIF) }");
    EXPECT_EQ(testing::ReadFile(Private("STYLES/Paper.GIF")), "paper");
    EXPECT_EQ(testing::ReadFile(Private("docs/Logo.PNG")), "logo");

    // A page no file names, reached through the browser: linked before the browser reads it.
    Form().WebBrowser_V11BeforeNavigate(Private("DOCS/Next.HTM"));
    // Both hooks run in the order the browser would call them; the file must already be readable
    // under the new spelling once the first hook has returned.
    Form().WebBrowser_V11NavigateComplete(Private("DOCS/Next.HTM"));
    EXPECT_EQ(testing::ReadFile(Private("DOCS/Next.HTM")), "next");

    // The path is copied first because FormDestroy is expected to remove the whole private folder,
    // including everything made under other spellings.
    const std::string privateFolder = state.TempFolder;
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
}

TEST_F(CaseTest, ACommandLineArgumentInAnotherCaseOpens) {
    WriteBook({{"KESTRA.CFG", "[HTML]\r\nFirst=index.html\r\n"},
               {"docs/index.html", "first"},
               {"docs/other.htm", "other"}});
    state.Arguments = {"OTHER.Htm"};
    Form().FormCreate();
    EXPECT_TRUE(boxes.shown.empty());
    // The argument is navigated to exactly as spelled, with no message box. The file is expected
    // under that spelling in docs/, the folder of the first page.
    EXPECT_EQ(browser.navigated, std::vector<std::string>{"OTHER.Htm"});
    EXPECT_EQ(testing::ReadFile(Private("docs/OTHER.Htm")), "other");
    Form().FormDestroy();
}

TEST_F(CaseTest, AnEncryptedPageInAnotherCaseIsShownReadableAndPutBack) {
    const std::string stored = protect::EncryptPageBytes("<p>words</p>\r\n<img src=\"Pic.GIF\">\r\n");
    WriteBook({{"KESTRA.CFG", "[HTML]\r\nFirst=index.htm\r\n"},
               {"index.htm", "<a href=\"SECRET.Htm\">s</a>"},
               {"secret.htm", stored},
               {"pic.gif", "gif"}});
    Form().FormCreate();
    const std::string spelled = Private("SECRET.Htm");
    Form().WebBrowser_V11BeforeNavigate(spelled);
    // Before navigation the asked-for spelling holds the decrypted text, and the picture it names
    // is already reachable as Pic.GIF.
    EXPECT_EQ(testing::ReadFile(spelled), "<p>words</p>\r\n<img src=\"Pic.GIF\">\r\n");
    EXPECT_EQ(testing::ReadFile(Private("Pic.GIF")), "gif");
    // Once navigation completes, the stored lower-case file still holds the encrypted bytes and
    // the asked-for spelling is a symbolic link again. The readable text therefore exists on disk
    // only between the two hooks.
    Form().WebBrowser_V11NavigateComplete(spelled);
    EXPECT_EQ(testing::ReadFile(Private("secret.htm")), stored);
    EXPECT_TRUE(std::filesystem::is_symlink(spelled));
    Form().FormDestroy();
}

} // namespace
} // namespace vellumark::app
