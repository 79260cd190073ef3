#include "search/phrase_list_pane.h"
#include "search/phrase_list_results.h"

#include "fakes/fake_browser_control.h"
#include "fakes/fake_phrase_list_view.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::search {
namespace {

using State = PhraseListResults::State;

PhraseListRow Row(const std::string& path, std::size_t occurrences = 1, bool titleHolds = false) {
    static std::size_t order = 0;
    PhraseListRow row;
    row.path = path;
    row.finding.title = path;
    row.finding.occurrences = occurrences;
    row.finding.titleHolds = titleHolds;
    row.html = IsHtmlPage(path);
    row.order = order++;
    return row;
}

TEST(PhraseListResults, RowsGoToTheirRankAndTheSelectionFollowsTheTopUntilPicked) {
    PhraseListResults results;
    const auto generation = results.Start("tide");
    EXPECT_EQ(results.Add(generation, Row("once.htm", 1)), 0u);
    EXPECT_EQ(results.Add(generation, Row("notes.txt", 9)), 1u);
    EXPECT_EQ(results.Add(generation, Row("often.htm", 5)), 0u);
    EXPECT_EQ(results.Selected(), 0u); // the new top row
    EXPECT_EQ(results.Add(generation, Row("titled.htm", 1, true)), 0u);
    EXPECT_EQ(results.SelectedRow()->path, "titled.htm");
    EXPECT_EQ(results.Add(generation, Row("twice.htm", 2)), 2u);

    results.Select(3); // once.htm, picked by the reader
    EXPECT_EQ(results.Add(generation, Row("thrice.htm", 3)), 2u);
    EXPECT_EQ(results.SelectedRow()->path, "once.htm");
    EXPECT_EQ(results.Add(generation, Row("last.txt", 1)), 6u);
    EXPECT_EQ(results.SelectedRow()->path, "once.htm");
    std::vector<std::string> order;
    for (const auto& row : results.Rows()) {
        order.push_back(row.path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"titled.htm", "often.htm", "thrice.htm", "twice.htm",
                                               "once.htm", "notes.txt", "last.txt"}));
}

TEST(PhraseListResults, TakesRowsOfItsOwnListingAndSelectsTheFirst) {
    PhraseListResults results;
    EXPECT_EQ(results.CurrentState(), State::Empty);
    EXPECT_EQ(results.CountText(), "");
    EXPECT_EQ(results.SelectedRow(), nullptr);

    const auto generation = results.Start("lighthouse");
    EXPECT_TRUE(results.Running());
    EXPECT_EQ(results.Phrase(), "lighthouse");
    EXPECT_EQ(results.CountText(), "Searching... 0 pages found so far");
    EXPECT_TRUE(results.Add(generation, Row("a.htm")));
    EXPECT_EQ(results.Selected(), 0u);
    EXPECT_EQ(results.CountText(), "Searching... 1 page found so far");
    EXPECT_TRUE(results.Add(generation, Row("b.txt")));
    EXPECT_EQ(results.Selected(), 0u);

    results.Select(1);
    EXPECT_EQ(results.SelectedRow()->path, "b.txt");
    results.Select(2); // no such row: the selection stays
    EXPECT_EQ(results.Selected(), 1u);

    EXPECT_TRUE(results.End(generation, false));
    EXPECT_EQ(results.CurrentState(), State::Finished);
    EXPECT_EQ(results.CountText(), "2 pages hold this phrase");
    // Nothing more belongs to a listing that ended.
    EXPECT_FALSE(results.Add(generation, Row("c.htm")));
    EXPECT_FALSE(results.End(generation, true));
    EXPECT_EQ(results.Rows().size(), 2u);
}

TEST(PhraseListResults, CountTextSaysHowManyAndHowItEnded) {
    const struct {
        int rows;
        bool stopped;
        const char* text;
    } cases[] = {
        {0, false, "No page holds this phrase"}, {1, false, "1 page holds this phrase"},
        {3, false, "3 pages hold this phrase"},  {0, true, "Stopped: 0 pages found"},
        {1, true, "Stopped: 1 page found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PhraseListResults results;
        const auto generation = results.Start("x");
        for (int i = 0; i < c.rows; ++i) {
            results.Add(generation, Row(std::to_string(i)));
        }
        results.End(generation, c.stopped);
        EXPECT_EQ(results.CountText(), c.text);
    }
}

// A listing replaced, cleared or stopped may still deliver what it found before it noticed: none
// of it may reach the list.
TEST(PhraseListResults, DropsWhatAnOldOrStoppedListingSends) {
    PhraseListResults results;
    const auto first = results.Start("one");
    results.Add(first, Row("a.htm"));
    const auto second = results.Start("two");
    EXPECT_NE(first, second);
    EXPECT_TRUE(results.Rows().empty());
    EXPECT_FALSE(results.Selected().has_value());
    EXPECT_FALSE(results.Add(first, Row("late.htm")));
    EXPECT_FALSE(results.End(first, false));
    EXPECT_TRUE(results.Running());

    EXPECT_TRUE(results.Add(second, Row("b.htm")));
    EXPECT_TRUE(results.Stop());
    EXPECT_FALSE(results.Stop());
    EXPECT_FALSE(results.Add(second, Row("after-stop.htm")));
    EXPECT_FALSE(results.End(second, false));
    EXPECT_EQ(results.CurrentState(), State::Stopped);
    EXPECT_EQ(results.CountText(), "Stopped: 1 page found");
    EXPECT_EQ(results.Rows().size(), 1u);

    results.Clear();
    EXPECT_EQ(results.CurrentState(), State::Empty);
    EXPECT_FALSE(results.Add(second, Row("c.htm")));
    EXPECT_TRUE(results.Phrase().empty());
}

// The list's window keeps the page in sight where the screen allows it.
TEST(PhraseListPlace, BesideTheMainWindowWhereThereIsRoom) {
    const ui::ScreenArea work{0, 24, 1280, 1000};
    const struct {
        const char* name;
        ui::ScreenArea main;
        ScreenPoint expected;
    } cases[] = {
        {"room on the right", {100, 100, 600, 500}, {700, 100}},
        {"room on the left only", {600, 100, 600, 500}, {80, 100}},
        {"no room either side: over the main window's right part", {188, 147, 772, 546}, {760, 147}},
        {"main window above the work area", {100, 0, 600, 500}, {700, 24}},
        {"main window low: the list stays on the screen", {100, 900, 600, 100}, {700, 604}},
        {"a screen narrower than the list", {0, 24, 300, 300}, {0, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::ScreenArea narrow{0, 24, 400, 1000};
        const ui::ScreenArea& area = c.main.width == 300 ? narrow : work;
        EXPECT_EQ(PhraseListPlace(c.main, area, 520, 420), c.expected);
    }
}

// The pane over real files of a scratch book, its window and the interface thread faked.
struct PaneFixture {
    explicit PaneFixture(bool holdPosters = false)
        : thread(holdPosters), pane(view, thread, browser, files, folder.path()) {}

    void Add(const std::string& name, const std::string& bytes) {
        files.push_back(folder.Write(name, bytes));
    }
    void Enter(const std::string& phrase) {
        view.phrase = phrase;
        pane.PhraseEntered();
    }
    // Runs the interface thread until the listing shown has ended.
    void WaitForTheEnd() {
        ASSERT_TRUE(thread.RunUntil([this] { return !pane.Results().Running(); }));
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& row : view.rows) {
            titles.push_back(row.title);
        }
        return titles;
    }

    testing::TempFolder folder;
    std::vector<std::string> files;
    testing::FakePhraseListView view;
    testing::FakeInterfaceThread thread;
    testing::FakeBrowserControl browser;
    PhraseListPane pane;
};

TEST(PhraseListPane, ListsPagesHtmlFirstAndEnterAgainOpensTheFirst) {
    PaneFixture f;
    f.Add("notes.txt", "Keeper's notes: the lighthouse at dusk");
    f.Add("intro.htm",
          "<html><head><title>Intro</title></head><body>A <i>lighthouse</i> keeper</body></html>");
    f.Add("plain.htm", "<p>nothing here</p>");
    f.Add("folder.htm/far.txt", "LightHouse far away");
    f.Add("chapter.html", "<title>Chapter &amp; verse</title><p>The LIGHTHOUSE</p>");
    f.Add("picture.gif", "lighthouse");

    f.pane.ShowPhraseList();
    EXPECT_EQ(f.view.shown, 1);
    // Placed beside the main window once; later showings leave it where the reader put it.
    EXPECT_EQ(f.view.moves, 1);
    EXPECT_EQ(f.view.window.left, 760);
    f.pane.ShowPhraseList();
    EXPECT_EQ(f.view.moves, 1);
    f.Enter("lighthouse");
    EXPECT_TRUE(f.view.stopEnabled);
    EXPECT_EQ(f.view.count, "Searching... 0 pages found so far");
    f.WaitForTheEnd();

    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Intro", "Chapter & verse", "notes.txt", "far.txt"}));
    EXPECT_EQ(f.view.count, "4 pages hold this phrase");
    EXPECT_FALSE(f.view.stopEnabled);
    EXPECT_EQ(f.view.selected, 0u);
    const auto& first = f.view.rows[0];
    EXPECT_EQ(first.text.substr(first.markStart, first.markLength), "lighthouse");
    EXPECT_TRUE(f.browser.calls.empty());

    // Enter on the listed phrase opens the selected row, scrolled to the phrase.
    f.pane.PhraseEntered();
    EXPECT_EQ(f.browser.calls,
              (std::vector<std::string>{"Navigate " + f.folder / "intro.htm", "ShowPhrase lighthouse"}));
    // A row chosen in the list, then Enter in the phrase box again.
    f.pane.RowSelected(2);
    f.pane.PhraseEntered();
    EXPECT_EQ(f.browser.navigated.back(), f.folder / "notes.txt");
    f.pane.RowOpened(3);
    EXPECT_EQ(f.browser.navigated.back(), f.folder / "folder.htm/far.txt");
    EXPECT_EQ(f.browser.calls.back(), "ShowPhrase lighthouse");
    f.pane.RowOpened(4); // no such row
    EXPECT_EQ(f.browser.navigated.size(), 3u);
    // Each row tells where its page is in the book.
    EXPECT_EQ(f.view.rows[3].place, "folder.htm/far.txt");
}

TEST(PhraseListPane, ListsAsTheReaderTypes) {
    PaneFixture f;
    f.Add("a.htm", "<title>Tides</title><p>tide tables</p>");
    f.Add("b.htm", "<p>tide, tide and tide tables</p>");
    f.Add("c.htm", "<p>tidings</p>");
    const auto type = [&f](const std::string& phrase) {
        f.view.phrase = phrase;
        f.pane.PhraseChanged();
    };
    type("t");
    type("ti");
    type("tide");
    EXPECT_EQ(f.thread.pause, kTypingPause);
    EXPECT_EQ(f.pane.Results().CurrentState(), State::Empty); // nothing before the pause
    ASSERT_TRUE(f.thread.RunPause());
    EXPECT_EQ(f.pane.Results().Phrase(), "tide");
    f.WaitForTheEnd();
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Tides", "b.htm"}));
    EXPECT_EQ(f.view.selected, 0u);

    // More typing replaces the rows once it pauses.
    type("tide t");
    type("tide ta");
    ASSERT_TRUE(f.thread.RunPause());
    f.WaitForTheEnd();
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Tides", "b.htm"}));
    EXPECT_EQ(f.view.count, "2 pages hold this phrase");

    // Enter opens the top row; a pause on the phrase already listed lists nothing again.
    f.pane.PhraseEntered();
    EXPECT_EQ(f.browser.navigated, (std::vector<std::string>{f.folder / "a.htm"}));
    const int clears = f.view.clears;
    type("tide ta");
    ASSERT_TRUE(f.thread.RunPause());
    EXPECT_EQ(f.view.clears, clears);

    // Enter before the pause lists at once; the pause that follows lists nothing more.
    type("tidings");
    f.pane.PhraseEntered();
    f.WaitForTheEnd();
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"c.htm"}));
    const int cleared = f.view.clears;
    f.thread.RunPause();
    EXPECT_EQ(f.view.clears, cleared);

    // Erasing the phrase empties the list after the pause.
    type("");
    ASSERT_TRUE(f.thread.RunPause());
    EXPECT_TRUE(f.view.rows.empty());
    EXPECT_EQ(f.view.count, "");
}

TEST(PhraseListPane, NoPageOrAnEmptyPhrase) {
    PaneFixture f;
    f.Add("a.htm", "<p>words</p>");
    f.Enter("absent");
    f.WaitForTheEnd();
    EXPECT_EQ(f.view.count, "No page holds this phrase");
    EXPECT_FALSE(f.view.selected.has_value());
    f.pane.PhraseEntered(); // nothing to open
    EXPECT_TRUE(f.browser.calls.empty());

    f.Enter("words");
    f.WaitForTheEnd();
    EXPECT_EQ(f.view.rows.size(), 1u);
    f.Enter("");
    EXPECT_TRUE(f.view.rows.empty());
    EXPECT_EQ(f.view.count, "");
    EXPECT_FALSE(f.view.stopEnabled);
    EXPECT_TRUE(f.browser.calls.empty());
}

// A new phrase replaces the listing: rows the old one found, still on their way to the interface
// thread, never show.
TEST(PhraseListPane, ANewPhraseReplacesTheListing) {
    PaneFixture f;
    f.Add("one.htm", "<title>One</title>alpha");
    f.Add("two.htm", "<title>Two</title>alpha beta");
    f.Add("three.txt", "beta");
    f.Enter("alpha");
    // The old listing's rows are posted but not yet taken when the new phrase comes.
    f.Enter("beta");
    f.WaitForTheEnd();
    f.thread.RunPosted();
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Two", "three.txt"}));
    EXPECT_EQ(f.view.count, "2 pages hold this phrase");
    EXPECT_EQ(f.pane.Results().Phrase(), "beta");
    f.pane.PhraseEntered();
    EXPECT_EQ(f.browser.calls,
              (std::vector<std::string>{"Navigate " + f.folder / "two.htm", "ShowPhrase beta"}));
}

TEST(PhraseListPane, StopKeepsTheRowsAndDropsTheRest) {
    // The listing's thread waits after handing over its first row until the stop has been asked.
    PaneFixture f(true);
    for (int i = 0; i < 50; ++i) {
        f.Add("page" + std::to_string(i) + ".htm", "<p>harbour</p>");
    }
    f.Enter("harbour");
    ASSERT_TRUE(f.thread.RunUntil([&] { return !f.view.rows.empty(); }));
    EXPECT_TRUE(f.view.stopEnabled);
    f.pane.StopClicked();
    f.thread.Release();
    EXPECT_EQ(f.view.count, "Stopped: 1 page found");
    EXPECT_FALSE(f.view.stopEnabled);
    f.pane.Shutdown(); // the thread is gone: whatever it posted is all there is
    f.thread.RunPosted();
    EXPECT_EQ(f.view.rows.size(), 1u);
    EXPECT_EQ(f.view.count, "Stopped: 1 page found");
    EXPECT_EQ(f.pane.Results().CurrentState(), State::Stopped);
    EXPECT_EQ(f.view.selected, 0u);
    // The kept row still opens.
    f.pane.PhraseEntered();
    EXPECT_EQ(f.browser.navigated, (std::vector<std::string>{f.folder / "page0.htm"}));
}

TEST(PhraseListPane, ClosingTheWindowStopsTheListingAndAStopBeforeAnyRowStartsAgain) {
    PaneFixture f;
    f.Add("a.htm", "<p>tide</p>");
    f.Enter("tide");
    f.pane.WindowClosed();
    f.pane.Shutdown();
    f.thread.RunPosted();
    EXPECT_TRUE(f.view.rows.empty());
    EXPECT_EQ(f.view.count, "Stopped: 0 pages found");
    // Enter again on the phrase of a listing stopped before it found anything lists it again.
    f.pane.PhraseEntered();
    f.WaitForTheEnd();
    EXPECT_EQ(f.view.rows.size(), 1u);
    EXPECT_EQ(f.view.count, "1 page holds this phrase");
}

} // namespace
} // namespace vellumark::search
