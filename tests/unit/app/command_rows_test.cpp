// Every row of the command table, run the ways the window runs it: from its toolbar button, from
// its menu item and from each of its keys, each on a viewer of its own. One table says what each
// command does to the fakes, so a row that names another command's handler, or a handler that
// does another command's work, fails here.
#include "app/command_table.h"

#include "app/viewer_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vellumark::app {
namespace {

using Calls = std::vector<std::string>;

// A viewer showing its start page, as the reader finds it when they reach for a command.
class Viewer : public testing::ViewerFixture {
public:
    using ViewerFixture::state;

    explicit Viewer(bool inFullScreen) {
        state.StartPage = startDir.Write("start.htm", "S");
        state.SelectionAllowed = true;
        browser.shownTitle = "Start";
        Form().WebBrowser_V11NavigateComplete(state.StartPage);
        if (inFullScreen) {
            Form().FullScreen1Click();
        }
        wasFullScreen = window.fullScreen;
        browser.calls.clear();
        browser.navigated.clear();
    }

    void Run(CommandHandler handler) { (Form().*handler)(); }

    // What the command did, as the fakes saw it, and the bookmarks it leaves.
    Calls Observed() {
        Calls seen = browser.calls;
        for (std::size_t i = 0; i < dialogs.openFilters.size(); ++i) {
            seen.push_back("OpenDialog");
        }
        for (const auto& box : boxes.shown) {
            seen.push_back("Box " + box.title);
        }
        seen.insert(seen.end(), static_cast<std::size_t>(search.shown), "SearchDialog");
        seen.insert(seen.end(), static_cast<std::size_t>(search.repeated), "RepeatFind");
        seen.insert(seen.end(), static_cast<std::size_t>(phraseList.shown), "PhraseList");
        seen.insert(seen.end(), static_cast<std::size_t>(findBar.showings), "FindBar");
        seen.insert(seen.end(), static_cast<std::size_t>(window.terminationRequests), "Terminate");
        if (window.fullScreen != wasFullScreen) {
            seen.push_back(window.fullScreen ? "FullScreenOn" : "FullScreenOff");
        }
        for (const auto& list : pageLists.shown) {
            seen.push_back(list.kind == ui::PageListKind::Bookmarks ? "BookmarkList" : "HistoryList");
        }
        pageLists.shown.clear();
        Form().Bookmarks1Click();
        seen.push_back("Bookmarks " + std::to_string(pageLists.shown.back().rows.size()));
        return seen;
    }

    void TestBody() override {}

private:
    bool wasFullScreen = false;
};

struct Row {
    Calls expected;
    // Where the keys work: in full screen only (the row runs from full screen), or everywhere.
    bool keysInFullScreenOnly = false;
    // The menu item whose disabling silences the keys.
    std::optional<ui::MenuItem> keysFollow;
};

using M = ui::MenuItem;

const std::map<std::string, Row> kRows = {
    {"Back", {{"GoBack", "Bookmarks 0"}, false, M::Back1}},
    {"Forward", {{"GoForward", "Bookmarks 0"}, false, M::Forward1}},
    {"Open", {{"OpenDialog", "Bookmarks 0"}, false, M::Open1}},
    {"Home", {{"Navigate <start>", "Bookmarks 0"}, false, M::Home1}},
    {"Search", {{"SearchDialog", "Bookmarks 0"}, false, M::Search1}},
    {"Print", {{"Print <home>", "Bookmarks 0"}, false, M::Print1}},
    {"SelectAll", {{"SelectAll", "Bookmarks 0"}, false, M::SelectAll1}},
    {"Copy", {{"CopyToClipboard", "Bookmarks 0"}, false, M::CopytoClipboard1}},
    {"StopSound", {{"StopSound", "Bookmarks 0"}, false, M::StopSound1}},
    {"ZoomIn", {{"Zoom 110", "Bookmarks 0"}, false, M::ZoomIn1}},
    {"ZoomOut", {{"Zoom 90", "Bookmarks 0"}, false, M::ZoomOut1}},
    // The zoom is at its actual size already, and is set to it again.
    {"ActualSize", {{"Zoom 100", "Bookmarks 0"}, false, M::ActualSize1}},
    {"About", {{"Box Information", "Bookmarks 0"}, false, M::About1}},
    {"Exit", {{"Terminate", "Bookmarks 0"}, false, M::Exit1}},
    {"FullScreen", {{"FullScreenOn", "Bookmarks 0"}, false, M::FullScreen1}},
    {"FindInPages", {{"PhraseList", "Bookmarks 0"}, false, M::FindInPages1}},
    {"FindInPage", {{"FindBar", "Bookmarks 0"}, false, M::FindInPage1}},
    {"AddBookmark", {{"Bookmarks 1"}, false, M::AddBookmark1}},
    {"Bookmarks", {{"BookmarkList", "Bookmarks 0"}, false, M::Bookmarks1}},
    {"History", {{"HistoryList", "Bookmarks 0"}, false, M::History1}},
    {"Reload", {{"Reload", "Bookmarks 0"}, false, std::nullopt}},
    // F3 goes with the search: a book that takes the Search item away takes the key too.
    {"RepeatFind", {{"RepeatFind", "Bookmarks 0"}, false, M::Search1}},
    // Escape belongs to the page and the dialogs except in full screen, where it leaves it.
    {"LeaveFullScreen", {{"FullScreenOff", "Bookmarks 0"}, true, std::nullopt}},
};

Calls Expected(const Row& row, const Viewer& viewer) {
    Calls expected;
    for (const std::string& call : row.expected) {
        if (call == "Navigate <start>") {
            expected.push_back("Navigate " + viewer.state.StartPage);
        } else if (call == "Print <home>") {
            expected.push_back("Print " + viewer.state.HomeFolder);
        } else {
            expected.push_back(call);
        }
    }
    return expected;
}

TEST(CommandRows, EachRunsItsOwnHandlerFromItsButtonItsMenuItemAndItsKeys) {
    EXPECT_EQ(kRows.size(), Commands().size()) << "every command has its row here";
    for (const auto& command : Commands()) {
        SCOPED_TRACE(command.id);
        const auto row = kRows.find(command.id);
        ASSERT_NE(row, kRows.end()) << "a command without its row here";
        EXPECT_EQ(command.keysOnlyInFullScreen, row->second.keysInFullScreenOnly);
        EXPECT_EQ(KeyGateOf(command), row->second.keysFollow);

        // Each way the window offers, with the handler the window looks up for it.
        std::vector<std::pair<std::string, CommandHandler>> ways;
        if (command.button) {
            ways.emplace_back("its button", CommandOf(*command.button).run);
        }
        if (command.menu) {
            ways.emplace_back("its menu item", CommandOf(command.menu->item).run);
        }
        for (const auto& stroke : command.keys) {
            ways.emplace_back("the key " + KeyStrokeText(stroke), command.run);
        }
        EXPECT_FALSE(ways.empty()) << "a command the reader cannot reach";
        for (const auto& [way, handler] : ways) {
            SCOPED_TRACE(way);
            Viewer viewer(command.keysOnlyInFullScreen);
            viewer.Run(handler);
            EXPECT_EQ(viewer.Observed(), Expected(row->second, viewer));
        }
    }
}

} // namespace
} // namespace vellumark::app
