/*
 * Drives the viewer form through several runs of one book and checks what carries over between
 * them: the page and scroll position it reopens at, the bookmarks, the history of visits and
 * whether Back and Forward are enabled. Each test writes a book, calls FormCreate and reports
 * shown pages through WebBrowser_V11NavigateComplete. Restart then makes a fresh form and state
 * that share only the state folder under stateRoot. The test checks what the fake browser and page
 * list recorded, and answers queued in pageLists decide which rows the list dialog removes and
 * which row it goes to.
 */
#include "app/viewer_fixture.h"

#include "support/files.h"
#include "support/io_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::app {
namespace {

using testing::TempFolder;

// The viewer as a reader meets it over several runs of one book: the page last read, the
// bookmarks, the pages visited and Back and Forward.
class ReadingPlacesTest : public testing::ViewerFixture {
protected:
    // Reading records go into stateRoot, which lasts as long as the test, so what one run keeps is
    // there for the next run after Restart.
    ReadingPlacesTest() { state.BookStateFolder = stateRoot / "vellumark"; }

    // With an empty config the book has three pages and no KESTRA.CFG, so the viewer's defaults
    // apply.
    void WriteBookOf(const std::string& config) {
        std::vector<std::pair<std::string, std::string>> files = {
            {"index.html", "<p>first</p>"}, {"ch/two.html", "<p>two</p>"}, {"three.html", "<p>three</p>"}};
        if (!config.empty()) {
            files.emplace_back("KESTRA.CFG", config);
        }
        WriteBook(files);
    }
    // A main document shown, as the view reports it.
    void Shown(const std::string& name, const std::string& title = "") {
        // The title is set before the call because the form reads the page's title while it
        // handles the completed navigation.
        browser.shownTitle = title;
        Form().WebBrowser_V11NavigateComplete(Private(name));
    }
    // StartAnotherViewer replaces the whole state, so the state folder has to be set again. The
    // browser's records are cleared so that only the next run's calls are counted; pageLists is
    // kept, which is why tests read its last entry.
    void Restart(const std::vector<std::string>& arguments = {}) {
        StartAnotherViewer();
        state.BookStateFolder = stateRoot / "vellumark";
        state.Arguments = arguments;
        browser.calls.clear();
        browser.navigated.clear();
    }
    // For example, the prefix "Navigate" keeps "Navigate <private folder>/ch/two.html" and drops
    // "ScrollTo 840".
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& call : browser.calls) {
            if (call.starts_with(prefix)) {
                found.push_back(call);
            }
        }
        return found;
    }
    TempFolder stateRoot;
};

TEST_F(ReadingPlacesTest, TheBookReopensWhereItsReaderLeftAndHomeGoesToTheFirstPage) {
    WriteBookOf("");
    Form().FormCreate();
    Shown("index.html");
    Shown("ch/two.html");
    // The scroll offset is recorded for the page being read, so the next run can scroll back to
    // it.
    Form().WebBrowser_V11PageScrolled(Private("ch/two.html"), 840);

    Restart();
    Form().FormCreate();
    // The next run navigates only to the page last read, inside its own new private folder, and
    // then scrolls back to 840.
    EXPECT_EQ(Calls("Navigate"), std::vector<std::string>{"Navigate " + Private("ch/two.html")});
    EXPECT_EQ(Calls("ScrollTo"), std::vector<std::string>{"ScrollTo 840"});
    EXPECT_EQ(state.CurrentFile, Private("ch/two.html"));
    Form().Home1Click();
    EXPECT_EQ(browser.navigated.back(), Private("index.html"));
    // A page scrolled back to its top reopens at its top.
    Shown("ch/two.html");
    // An offset of 0 is recorded too, so the next run opens the page without any ScrollTo call.
    Form().WebBrowser_V11PageScrolled(Private("ch/two.html"), 0);
    Restart();
    Form().FormCreate();
    EXPECT_EQ(Calls("Navigate"), std::vector<std::string>{"Navigate " + Private("ch/two.html")});
    EXPECT_TRUE(Calls("ScrollTo").empty());
}

TEST_F(ReadingPlacesTest, WhatOpensTheFirstPageInstead) {
    const struct {
        const char* what;
        const char* config;
        std::vector<std::string> arguments;
        bool rebuilt;
        const char* opened;
    } cases[] = {
        {"a file given on the command line wins", "", {"three.html"}, false, "three.html"},
        {"the author turned it off", "[HTML]\nResume=0\n", {}, false, "index.html"},
        {"the book was rebuilt without the page", "", {}, true, "index.html"},
        {"Resume with another value keeps it on", "[HTML]\nResume=no\n", {}, false, "ch/two.html"},
    };
    // Each case builds its own book and record: the first run shows ch/two.html, and the second
    // run is started with the case's arguments.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the state folder makes sure no record from the previous case can decide where
        // this case reopens.
        std::filesystem::remove_all(stateRoot / "vellumark");
        Restart();
        WriteBookOf(c.config);
        Form().FormCreate();
        Shown("ch/two.html");
        Restart(c.arguments);
        // The rebuilt book has no ch/two.html, so the page recorded in the first run no longer
        // exists.
        if (c.rebuilt) {
            WriteBook({{"index.html", "<p>first, again</p>"}, {"three.html", "<p>three</p>"}});
        }
        Form().FormCreate();
        ASSERT_FALSE(browser.navigated.empty());
        // A command-line file is navigated to exactly as given, while book pages are looked up in
        // the private folder. "Resume=no" still resumes, so of the values shown only 0 turns
        // resuming off.
        EXPECT_EQ(browser.navigated.front(), c.arguments.empty() ? Private(c.opened) : c.arguments.front());
        // No message box should appear; the first box's text is printed only when this check
        // fails.
        EXPECT_TRUE(boxes.shown.empty()) << BoxTexts().front();
        // The start page stays the book's first page even when the viewer resumes somewhere else,
        // so Home still leads there.
        EXPECT_EQ(state.StartPage, c.arguments.empty() ? Private("index.html") : c.arguments.front());
    }
}

TEST_F(ReadingPlacesTest, ABookmarkMarksThePageShownAndOpensItThroughTheHooksInTheNextRun) {
    WriteBookOf("");
    Form().FormCreate();
    // Adding a bookmark before any page is shown should record nothing.
    Form().AddBookmark1Click(); // nothing shown yet: nothing marked
    Shown("ch/two.html", "Chapter Two");
    Form().AddBookmark1Click();
    Shown("three.html", "");
    Form().AddBookmark1Click();
    Shown("ch/two.html", "Chapter 2");
    // Bookmarking ch/two.html a second time should leave one bookmark for that page and update its
    // title to "Chapter 2".
    Form().AddBookmark1Click(); // marked already: one bookmark, with the new title

    Restart();
    Form().FormCreate();
    // This answer removes no rows and goes to row 1.
    pageLists.answers.push_back({{}, 1});
    Form().Bookmarks1Click();
    ASSERT_EQ(pageLists.shown.size(), 1u);
    EXPECT_EQ(pageLists.shown[0].kind, ui::PageListKind::Bookmarks);
    ASSERT_EQ(pageLists.shown[0].rows.size(), 2u);
    // Rows keep the order in which pages were first marked. Addresses are stored relative to the
    // book, and the hooks turn them back into private-folder paths.
    EXPECT_EQ(pageLists.shown[0].rows[0].title, "Chapter 2");
    EXPECT_EQ(pageLists.shown[0].rows[0].address, "ch/two.html");
    EXPECT_EQ(pageLists.shown[0].rows[1].address, "three.html");
    EXPECT_EQ(browser.navigated.back(), Private("three.html"));

    // Removing one keeps the other; going to a row removed in the same visit still goes there.
    pageLists.answers.push_back({{0}, 0});
    // The queued answer {{0}, 0} removes row 0 and also goes to row 0. The navigation still
    // happens because it uses the rows as they were when the list was shown.
    Form().Bookmarks1Click();
    EXPECT_EQ(browser.navigated.back(), Private("ch/two.html"));
    Restart();
    Form().FormCreate();
    // No answer is queued here; the test only checks which bookmark the removal left in the saved
    // record.
    Form().Bookmarks1Click();
    ASSERT_EQ(pageLists.shown.back().rows.size(), 1u);
    EXPECT_EQ(pageLists.shown.back().rows[0].address, "three.html");
}

TEST_F(ReadingPlacesTest, ABookmarkThatCannotBeKeptIsToldOnceAndHoldsForTheRun) {
    WriteBookOf("");
    // The state folder is placed under a plain file, so it can never be created and every save
    // fails.
    state.BookStateFolder = stateRoot.Write("plain", "") + "/vellumark";
    Form().FormCreate();
    Shown("three.html", "Three");
    // The first save that fails is reported to the caller as an IoError.
    EXPECT_THROW(Form().AddBookmark1Click(), support::IoError);
    Shown("ch/two.html", "Two");
    // Later failing saves are silent, and the bookmarks stay in memory, so both pages are listed
    // for the rest of the run.
    EXPECT_NO_THROW(Form().AddBookmark1Click());
    Form().Bookmarks1Click();
    EXPECT_EQ(pageLists.shown.back().rows.size(), 2u);
}

TEST_F(ReadingPlacesTest, TheHistoryListsThePagesOfThisRunAndGoesThroughTheHooks) {
    WriteBookOf("");
    Form().FormCreate();
    const std::string outside = startDir.Write("notes.txt", "notes");
    Shown("index.html", "Start");
    Shown("ch/two.html", "Two");
    // Reloading ch/two.html reports it as shown again, but that should not add a second row.
    Form().ReloadPage();
    Shown("ch/two.html", "Two");
    // A page from outside the book is reported by its full path, not through Private.
    Form().WebBrowser_V11NavigateComplete(outside);
    pageLists.answers.push_back({{}, 2});
    Form().History1Click();
    ASSERT_EQ(pageLists.shown.back().kind, ui::PageListKind::History);
    const auto& rows = pageLists.shown.back().rows;
    // Rows are listed newest first. With the answer 2, the third row, "Start", leads back to
    // index.html.
    ASSERT_EQ(rows.size(), 3u); // a reload is no new visit
    EXPECT_EQ(rows[0].address, outside);
    EXPECT_EQ(rows[1].address, "ch/two.html");
    EXPECT_EQ(rows[2].title, "Start");
    EXPECT_EQ(browser.navigated.back(), Private("index.html"));
    // A page from outside the book is no place to reopen the book at.
    Restart();
    Form().FormCreate();
    // The outside page was shown last, but the viewer reopens at ch/two.html, the last page from
    // inside the book.
    EXPECT_EQ(browser.navigated.front(), Private("ch/two.html"));
    Form().History1Click();
    EXPECT_TRUE(pageLists.shown.back().rows.empty()); // a new run, no visits yet
}

// The enabled state follows browser.canGoBack and canGoForward each time
// WebBrowser_V11HistoryChanged is reported, and both start disabled.
TEST_F(ReadingPlacesTest, BackAndForwardAreGreyedWhenThereIsNothingToGoTo) {
    WriteBookOf("");
    Form().FormCreate();
    using B = ui::ToolbarButton;
    using M = ui::MenuItem;
    EXPECT_FALSE(window.buttonEnabled[B::Back]);
    EXPECT_FALSE(window.buttonEnabled[B::Forward]);
    EXPECT_FALSE(window.menuEnabled[M::Back1]);
    EXPECT_FALSE(window.menuEnabled[M::Forward1]);
    browser.canGoBack = true;
    Form().WebBrowser_V11HistoryChanged();
    EXPECT_TRUE(window.buttonEnabled[B::Back]);
    EXPECT_TRUE(window.menuEnabled[M::Back1]);
    EXPECT_FALSE(window.menuEnabled[M::Forward1]);
    browser.canGoBack = false;
    browser.canGoForward = true;
    Form().WebBrowser_V11HistoryChanged();
    EXPECT_FALSE(window.buttonEnabled[B::Back]);
    EXPECT_TRUE(window.buttonEnabled[B::Forward]);
    EXPECT_TRUE(window.menuEnabled[M::Forward1]);

    // A book that hides the Back button keeps its item disabled, whatever the history holds.
    Restart();
    // [Buttons] Back=0 hides the Back button; the menu item stays disabled even though the browser
    // can go back.
    WriteBookOf("[Buttons]\nBack=0\n");
    browser.canGoBack = true;
    Form().FormCreate();
    Form().WebBrowser_V11HistoryChanged();
    EXPECT_FALSE(window.menuEnabled[M::Back1]);
    EXPECT_TRUE(window.menuEnabled[M::Forward1]);
}

} // namespace
} // namespace vellumark::app
