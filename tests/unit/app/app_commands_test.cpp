#include "app/about_text.h"

#include "app/viewer_fixture.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

using Calls = std::vector<std::string>;

// The commands of the toolbar and the page's context menu, on a viewer whose start-up is done.
class CommandsTest : public testing::ViewerFixture {
protected:
    CommandsTest() {
        pageA = startDir.Write("a.htm", "A");
        pageB = startDir.Write("b.htm", "B");
        std::filesystem::create_directory(startDir / "folder.htm");
        state.StartPage = pageA;
    }
    std::string pageA, pageB;
};

TEST_F(CommandsTest, ShowDocumentShowsOnlyExistingFiles) {
    struct Case {
        std::string name;
        bool shown;
    } cases[] = {
        {startDir / "a.htm", true},       {"b.htm", true}, // relative to the current directory
        {startDir / "folder.htm", false}, {"", false},     {startDir / "missing.htm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser.navigated.clear();
        Form().ShowDocument(c.name);
        EXPECT_EQ(state.CurrentFile, c.name);
        EXPECT_EQ(browser.navigated, c.shown ? Calls{c.name} : Calls{});
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CommandsTest, BackAndForwardGoToTheBrowsersHistoryFromButtonAndMenu) {
    Form().ExplorerButton1Click();
    Form().Back1Click();
    Form().ExplorerButton2Click();
    Form().Forward1Click();
    EXPECT_EQ(browser.calls, (Calls{"GoBack", "GoBack", "GoForward", "GoForward"}));
}

TEST_F(CommandsTest, ABrowserFailureLeavesTheHandler) {
    browser.failNext = true;
    EXPECT_THROW(Form().ExplorerButton1Click(), std::runtime_error);
    browser.failNext = true;
    EXPECT_THROW(Form().ShowDocument(pageA), std::runtime_error);
    EXPECT_EQ(state.CurrentFile, pageA);
}

TEST_F(CommandsTest, HomeShowsTheStartPage) {
    Form().ShowDocument(pageB);
    Form().ExplorerButton4Click();
    Form().Home1Click();
    EXPECT_EQ(browser.navigated, (Calls{pageB, pageA, pageA}));
    EXPECT_EQ(state.CurrentFile, pageA);
}

TEST_F(CommandsTest, AHandedOverFileBecomesHomeEvenWhenItIsMissing) {
    Form().OpenHandedOverFile(pageB);
    EXPECT_EQ(state.StartPage, pageB);
    EXPECT_EQ(browser.navigated, Calls{pageB});

    Form().OpenHandedOverFile(startDir / "gone.htm");
    Form().ExplorerButton4Click();
    EXPECT_EQ(state.StartPage, startDir / "gone.htm");
    EXPECT_EQ(state.CurrentFile, startDir / "gone.htm");
    EXPECT_EQ(browser.navigated, Calls{pageB});
}

TEST_F(CommandsTest, OpenShowsTheChosenFileAndOffersItAgain) {
    dialogs.openAnswers = {pageB, std::nullopt, startDir / "a.htm"};
    Form().ExplorerButton3Click();
    Form().Open1Click(); // cancelled: nothing is opened
    Form().Open1Click();
    EXPECT_EQ(browser.navigated, (Calls{pageB, pageA}));
    EXPECT_EQ(dialogs.openInitialNames, (Calls{"", pageB, pageB}));
    EXPECT_EQ(
        dialogs.openFilters[0],
        "HTML,HTM,TXT Files|*.html;*.htm;*.txt|Text Files|*.txt|Image Files|*.gif;*.jpg;*.jpeg;*.bmp|All "
        "Files|*.*");
}

TEST_F(CommandsTest, ACancelledOpenKeepsTheCurrentFile) {
    Form().ShowDocument(pageB);
    Form().Open1Click();
    EXPECT_EQ(state.CurrentFile, pageB);
    EXPECT_EQ(browser.navigated, Calls{pageB});
}

TEST_F(CommandsTest, PrintHonoursThePrintingSetting) {
    Form().Print1Click();
    EXPECT_EQ(browser.calls, Calls{"Print"});
    EXPECT_TRUE(boxes.shown.empty());

    state.PrintingAllowed = false;
    Form().Print1Click();
    EXPECT_EQ(browser.calls, Calls{"Print"});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Printing has been disabled.\rFor more information contact your supplier.");
    EXPECT_EQ(boxes.shown[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].buttons, ui::MessageButtons::Ok);
}

TEST_F(CommandsTest, SelectAndCopyWorkOnlyWhileSelectionIsAllowed) {
    Form().SelectAll1Click();
    Form().CopytoClipboard1Click();
    EXPECT_EQ(browser.calls, (Calls{"SelectAll", "CopyToClipboard"}));

    state.SelectionAllowed = false;
    Form().SelectAll1Click();
    Form().CopytoClipboard1Click();
    EXPECT_EQ(browser.calls, (Calls{"SelectAll", "CopyToClipboard"}));
}

TEST_F(CommandsTest, StopSoundSearchAboutAndExit) {
    Form().StopSound1Click();
    EXPECT_EQ(browser.calls, Calls{"StopSound"});

    Form().ExplorerButton5Click();
    Form().Search1Click();
    EXPECT_EQ(search.shown, 2);

    Form().About1Click();
    Form().About2Click();
    EXPECT_EQ(dialogs.aboutTexts, (Calls{AboutText(), AboutText()}));

    Form().ExplorerButton7Click();
    Form().Exit1Click();
    EXPECT_EQ(window.terminationRequests, 2);
}

TEST_F(CommandsTest, DroppedFilesAreShownUntilTheFirstMissingOne) {
    struct Case {
        const char* name;
        Calls dropped;
        Calls shown;
        std::string current;
    } cases[] = {
        {"all exist", {pageB, pageA}, {pageB, pageA}, pageA},
        {"a folder first", {startDir / "folder.htm", pageA}, {}, startDir / "folder.htm"},
        {"missing in the middle", {pageA, startDir / "x.htm", pageB}, {pageA}, startDir / "x.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser.navigated.clear();
        Form().mdDropFiles1FilesDroped(c.dropped);
        EXPECT_EQ(browser.navigated, c.shown);
        EXPECT_EQ(state.CurrentFile, c.current);
    }
}

} // namespace
} // namespace vellumark::app
