/*
 * Exercises the viewer's toolbar, menu, drop and context-menu commands on a fixture whose start-up
 * has finished. Each test calls the form's handlers directly, or through the command table for
 * toolbar buttons. It then compares what the recording fakes saw (browser calls and navigations,
 * dialog answers and offers, message boxes, window state, search windows) with the shared state
 * fields CurrentFile and StartPage. Several tests loop over case tables under SCOPED_TRACE and
 * clear the fakes' records between cases, because one fixture instance serves every case.
 */
#include "app/about_text.h"
#include "app/command_table.h"

#include "app/viewer_fixture.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace vellumark::app {
namespace {

using Calls = std::vector<std::string>;

// The commands of the toolbar and the page's context menu, on a viewer whose start-up is done.
class CommandsTest : public testing::ViewerFixture {
protected:
    // Two real pages plus a directory named like a page, so tests can check that a folder with a
    // page's extension is never shown. a.htm becomes the start page that Home returns to.
    CommandsTest() {
        pageA = startDir.Write("a.htm", "A");
        pageB = startDir.Write("b.htm", "B");
        std::filesystem::create_directory(startDir / "folder.htm");
        state.StartPage = pageA;
    }
    // What the window runs for a click on the button.
    void Click(ui::ToolbarButton button) { (Form().*CommandOf(button).run)(); }

    // Full paths as returned by Write. home is a folder apart from startDir that stands for the
    // reader's home, so dialogs and prints can tell the two origins apart.
    std::string pageA, pageB;
    testing::TempFolder home;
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
        // CurrentFile takes the name in every case, even an empty, missing or folder name. Only an
        // existing regular file reaches the browser, and a relative name resolves against the
        // current directory.
        EXPECT_EQ(state.CurrentFile, c.name);
        EXPECT_EQ(browser.navigated, c.shown ? Calls{c.name} : Calls{});
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CommandsTest, BackAndForwardGoToTheBrowsersHistoryFromButtonAndMenu) {
    Click(ui::ToolbarButton::Back);
    Form().Back1Click();
    Click(ui::ToolbarButton::Forward);
    Form().Forward1Click();
    // Each toolbar click and each menu item makes exactly one browser history call; the viewer
    // keeps no history of its own.
    EXPECT_EQ(browser.calls, (Calls{"GoBack", "GoBack", "GoForward", "GoForward"}));
}

TEST_F(CommandsTest, ReloadLoadsTheShownPageAgain) {
    Form().ShowDocument(pageB);
    browser.calls.clear();
    Form().ReloadPage();
    EXPECT_EQ(browser.calls, Calls{"Reload"});
    EXPECT_EQ(state.CurrentFile, pageB); // Home and the other commands are not affected
}

TEST_F(CommandsTest, ZoomStepsFromWhereTheLastStepLeftIt) {
    Form().ZoomIn1Click();
    Form().ZoomIn1Click();
    Form().ShowDocument(pageB); // the zoom belongs to the session, not to a page
    Form().ZoomOut1Click();
    Form().ActualSize1Click();
    Form().ZoomOut1Click();
    // The levels are not evenly spaced: from 100, two steps in give 110 and 125, one step out
    // returns to 110, Actual Size sets 100, and one step out from there gives 90. Navigating in
    // between leaves the level where it was.
    EXPECT_EQ(browser.calls,
              (Calls{"Zoom 110", "Zoom 125", "Navigate " + pageB, "Zoom 110", "Zoom 100", "Zoom 90"}));
}

TEST_F(CommandsTest, FullScreenHidesTheToolbarAndGivesTheWindowBackAsItWas) {
    // The toolbar as the book left it: shown, or hidden by its configuration.
    for (const bool toolbarBefore : {true, false}) {
        // Each pass starts from the toolbar state the book left. Leaving full screen must restore
        // that state rather than simply show the toolbar.
        SCOPED_TRACE(toolbarBefore);
        window.toolbarVisible = toolbarBefore;
        Form().LeaveFullScreen(); // Escape out of full screen does nothing
        EXPECT_FALSE(window.fullScreen);
        EXPECT_EQ(window.toolbarVisible, toolbarBefore);

        Form().FullScreen1Click();
        EXPECT_TRUE(window.fullScreen);
        EXPECT_FALSE(window.toolbarVisible);
        Form().FullScreen1Click(); // F11 again
        EXPECT_FALSE(window.fullScreen);
        EXPECT_EQ(window.toolbarVisible, toolbarBefore);

        Form().FullScreen1Click();
        Form().LeaveFullScreen(); // Escape
        EXPECT_FALSE(window.fullScreen);
        EXPECT_EQ(window.toolbarVisible, toolbarBefore);
        Form().LeaveFullScreen(); // a second Escape changes nothing
        EXPECT_EQ(window.toolbarVisible, toolbarBefore);
    }
    // Full screen is window state only and never touches the page.
    EXPECT_TRUE(browser.calls.empty());
}

TEST_F(CommandsTest, ABrowserFailureLeavesTheHandler) {
    browser.failNext = true;
    EXPECT_THROW(Click(ui::ToolbarButton::Back), std::runtime_error);
    browser.failNext = true;
    EXPECT_THROW(Form().ShowDocument(pageA), std::runtime_error);
    // CurrentFile already holds pageA when the browser throws, so the name is recorded before
    // navigation is attempted and the exception is not caught by the handler.
    EXPECT_EQ(state.CurrentFile, pageA);
}

TEST_F(CommandsTest, HomeShowsTheStartPage) {
    Form().ShowDocument(pageB);
    Click(ui::ToolbarButton::Home);
    Form().Home1Click();
    // Home navigates to StartPage on every use, both from the button and from the menu.
    EXPECT_EQ(browser.navigated, (Calls{pageB, pageA, pageA}));
    EXPECT_EQ(state.CurrentFile, pageA);
}

TEST_F(CommandsTest, AHandedOverFileBecomesHomeEvenWhenItIsMissing) {
    Form().OpenHandedOverFile(pageB);
    EXPECT_EQ(state.StartPage, pageB);
    EXPECT_EQ(browser.navigated, Calls{pageB});

    Form().OpenHandedOverFile(startDir / "gone.htm");
    Click(ui::ToolbarButton::Home);
    EXPECT_EQ(state.StartPage, startDir / "gone.htm");
    EXPECT_EQ(state.CurrentFile, startDir / "gone.htm");
    // A handed-over file becomes StartPage even when it is missing. Home then sets CurrentFile to
    // it but navigates nowhere, so navigated still holds only pageB.
    EXPECT_EQ(browser.navigated, Calls{pageB});
}

TEST_F(CommandsTest, OpenShowsTheChosenFileAndOffersItAgainInItsFolder) {
    state.HomeFolder = home.path();
    dialogs.openAnswers = {pageB, std::nullopt, startDir / "a.htm"};
    Click(ui::ToolbarButton::Open);
    Form().Open1Click(); // cancelled: nothing is opened
    Form().Open1Click();
    EXPECT_EQ(browser.navigated, (Calls{pageB, pageA}));
    // The first dialog opens in home with no name. Each later one offers the folder and name of
    // the last file chosen; a cancel (nullopt) changes neither, so the third open still offers
    // b.htm.
    EXPECT_EQ(dialogs.openInitialFolders, (Calls{home.path(), startDir.path(), startDir.path()}));
    EXPECT_EQ(dialogs.openInitialNames, (Calls{"", "b.htm", "b.htm"}));
}

// The current directory is the book's folder inside the private folder, which goes at exit: the
// open dialog never starts there, and a file once opened from there is not offered again.
TEST_F(CommandsTest, OpenStartsInTheReadersHomeNeverInThePrivateFolder) {
    state.HomeFolder = home.path();
    std::filesystem::current_path(state.TempFolder);
    const std::string extracted = Private("page.htm");
    dialogs.openAnswers = {extracted, std::nullopt};
    Form().Open1Click();
    Form().Open1Click();
    // A file chosen from the private folder is still shown but not remembered, so the next dialog
    // again starts in home with no name.
    EXPECT_EQ(dialogs.openInitialFolders, (Calls{home.path(), home.path()}));
    EXPECT_EQ(dialogs.openInitialNames, (Calls{"", ""}));
}

// The file chooser matches its patterns case-sensitively; books made on other systems name their
// pages INDEX.HTM or Notes.TXT, and the reader's pictures end in .JPG.
TEST_F(CommandsTest, OpenDialogFilterMatchesNamesInAnyLetterCase) {
    Form().Open1Click();
    ASSERT_EQ(dialogs.openFilters.size(), 1u);
    const std::string filter = dialogs.openFilters[0];
    std::vector<std::string> fields;
    // Splits on '|' into alternating description and pattern fields. substr with npos takes the
    // rest of the string for the last field.
    for (std::size_t start = 0;;) {
        const auto bar = filter.find('|', start);
        fields.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], "HTML,HTM,TXT Files");
    EXPECT_EQ(fields[2], "Text Files");
    EXPECT_EQ(fields[4], "Image Files");
    EXPECT_EQ(fields[6], "All Files");
    // fnmatch with no flags matches case-sensitively, so a name is offered only when some
    // ';'-separated pattern itself accepts its letter case. The lambda returns at the first such
    // pattern.
    const auto offers = [](const std::string& patterns, const std::string& name) {
        for (std::size_t start = 0;;) {
            const auto semicolon = patterns.find(';', start);
            const std::string pattern =
                patterns.substr(start, semicolon == std::string::npos ? semicolon : semicolon - start);
            if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                return true;
            if (semicolon == std::string::npos)
                return false;
            start = semicolon + 1;
        }
    };
    struct Case {
        std::size_t field;
        std::string name;
        bool offered;
    } cases[] = {
        {1, "index.html", true},   {1, "UPPER.HTM", true},   {1, "Notes.TXT", true}, {1, "page.HtMl", true},
        {1, "picture.gif", false}, {1, "notes.text", false}, {3, "Notes.TXT", true}, {3, "page.htm", false},
        {5, "PHOTO.JPG", true},    {5, "logo.Gif", true},    {5, "scan.Jpeg", true}, {5, "plan.BMP", true},
        {5, "page.html", false},   {7, "ANY.thing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fields[c.field] + " against " + c.name);
        EXPECT_EQ(offers(fields[c.field], c.name), c.offered);
    }
}

TEST_F(CommandsTest, ACancelledOpenKeepsTheCurrentFile) {
    Form().ShowDocument(pageB);
    Form().Open1Click();
    EXPECT_EQ(state.CurrentFile, pageB);
    EXPECT_EQ(browser.navigated, Calls{pageB});
}

// With printing allowed, the browser is asked to print with home as the proposed folder and no box
// appears.
TEST_F(CommandsTest, PrintHonoursThePrintingSetting) {
    state.HomeFolder = home.path();
    Form().Print1Click();
    EXPECT_EQ(browser.calls, Calls{"Print " + home.path()});
    EXPECT_TRUE(boxes.shown.empty());

    state.PrintingAllowed = false;
    // With printing off, no browser call is added and one information box is shown; its text uses
    // '\r' between its two sentences.
    Form().Print1Click();
    EXPECT_EQ(browser.calls, Calls{"Print " + home.path()});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Printing has been disabled.\rFor more information contact your supplier.");
    EXPECT_EQ(boxes.shown[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].buttons, ui::MessageButtons::Ok);
}

// A file printed into the private folder (the current directory) would be deleted at exit.
TEST_F(CommandsTest, PrintToFileProposesTheLastFolderPrintedToOrHome) {
    state.HomeFolder = home.path();
    std::filesystem::current_path(state.TempFolder);
    const std::string reports = startDir.path() + "reports/";
    browser.printedFiles = {reports + "page.pdf", std::nullopt, Private("lost.pdf"), std::nullopt};
    for (int i = 0; i < 4; ++i) {
        Form().Print1Click();
    }
    // Each print proposes the folder of the last file printed: home at first, reports/ after
    // page.pdf, still reports/ after a cancelled print, and home again after a file saved in the
    // private folder, which is never proposed.
    EXPECT_EQ(browser.calls, (Calls{"Print " + home.path(), "Print " + reports, "Print " + reports,
                                    "Print " + home.path()}));
}

TEST_F(CommandsTest, SelectAndCopyWorkOnlyWhileSelectionIsAllowed) {
    Form().SelectAll1Click();
    Form().CopytoClipboard1Click();
    EXPECT_EQ(browser.calls, (Calls{"SelectAll", "CopyToClipboard"}));

    state.SelectionAllowed = false;
    Form().SelectAll1Click();
    Form().CopytoClipboard1Click();
    // With selection off, both commands are dropped before reaching the browser, so the calls
    // recorded earlier stay unchanged.
    EXPECT_EQ(browser.calls, (Calls{"SelectAll", "CopyToClipboard"}));
}

TEST_F(CommandsTest, StopSoundSearchAboutAndExit) {
    Form().StopSound1Click();
    EXPECT_EQ(browser.calls, Calls{"StopSound"});

    Click(ui::ToolbarButton::Search);
    Form().Search1Click();
    EXPECT_EQ(search.shown, 2);
    Form().RepeatFind();
    // RepeatFind reuses the last search without opening the search window again, so only the
    // repeat count rises.
    EXPECT_EQ(search.shown, 2);
    EXPECT_EQ(search.repeated, 1);
    // The list of every page holding a phrase is a window of its own.
    Form().FindInPages1Click();
    EXPECT_EQ(phraseList.shown, 1);
    EXPECT_EQ(search.shown, 2);

    Form().About1Click();
    Form().About2Click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& about : boxes.shown) {
        EXPECT_EQ(about.text, AboutText());
        EXPECT_EQ(about.title, "Information");
        EXPECT_EQ(about.kind, ui::MessageKind::Information);
        EXPECT_EQ(about.buttons, ui::MessageButtons::Ok);
    }
    boxes.shown.clear();

    Click(ui::ToolbarButton::Exit);
    Form().Exit1Click();
    // Both the button and the menu item only ask the window to terminate, once each.
    EXPECT_EQ(window.terminationRequests, 2);
}

TEST_F(CommandsTest, DroppedFilesAreShownLastDroppedFirstUntilTheFirstMissingOne) {
    // A 400-character name that does not exist tests that CurrentFile keeps a long name whole
    // rather than cutting it.
    const std::string deep = startDir / (std::string(400, 'd') + ".htm");
    struct Case {
        const char* name;
        Calls dropped; // in the order the drop lists them
        bool browserFails;
        Calls shown;
        std::string current;
    } cases[] = {
        {"all exist", {pageA, pageB}, false, {pageB, pageA}, pageA},
        {"a folder last dropped", {pageA, startDir / "folder.htm"}, false, {}, startDir / "folder.htm"},
        {"missing in the middle", {pageB, startDir / "x.htm", pageA}, false, {pageA}, startDir / "x.htm"},
        {"a long name is kept whole", {deep}, false, {}, deep},
        {"an empty drop", {}, false, {}, "before"},
        {"a failing page ends the drop quietly", {pageA, pageB}, true, {}, pageB},
    };
    // Files are tried from the last dropped back to the first, and the walk stops at the first one
    // that is not an existing file. For example, with pageB, x.htm, pageA, only pageA is shown and
    // CurrentFile ends at x.htm. An empty drop leaves "before" untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser.navigated.clear();
        state.CurrentFile = "before";
        browser.failNext = c.browserFails;
        // A browser failure must not escape the drop handler. In the failing case nothing is
        // recorded as navigated, and CurrentFile is left at pageB, the first file tried.
        EXPECT_NO_THROW(Form().mdDropFiles1FilesDroped(c.dropped));
        EXPECT_EQ(browser.navigated, c.shown);
        EXPECT_EQ(state.CurrentFile, c.current);
    }
}

} // namespace
} // namespace vellumark::app
