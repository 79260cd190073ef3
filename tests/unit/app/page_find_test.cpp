#include "app/page_find.h"

#include "fakes/fake_browser_control.h"
#include "fakes/fake_find_bar_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::app {
namespace {

struct FindFixture {
    testing::FakeFindBarView bar;
    testing::FakeBrowserControl browser;
    PageFind find{bar, browser};

    void Type(const std::string& text) {
        bar.text = text;
        find.TextChanged();
    }
};

TEST(PageFind, FindsAsTypedAndCountsTheMatchShown) {
    FindFixture f;
    f.find.Open();
    EXPECT_TRUE(f.bar.shown);
    EXPECT_TRUE(f.browser.calls.empty()); // nothing typed yet
    f.Type("l");
    f.Type("li");
    f.find.Found(9); // the answer to "l", overtaken by "li": nothing shown for it
    EXPECT_EQ(f.bar.matchText, "");
    f.find.Found(3);
    EXPECT_EQ(f.bar.matchText, "1 of 3");
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"FindInPage l", "FindInPage li"}));

    const struct {
        bool backwards;
        const char* shown;
    } steps[] = {{false, "2 of 3"}, {false, "3 of 3"}, {false, "1 of 3"}, {true, "3 of 3"}, {true, "2 of 3"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        step.backwards ? f.find.Previous() : f.find.Next();
        EXPECT_EQ(f.bar.matchText, step.shown);
        EXPECT_EQ(f.browser.calls.back(), step.backwards ? "FindPrevious" : "FindNext");
        f.find.Found(3);
        EXPECT_EQ(f.bar.matchText, step.shown);
    }
}

TEST(PageFind, NothingFoundAndAnEmptyText) {
    FindFixture f;
    f.find.Open();
    f.Type("zebra");
    f.find.Found(0);
    EXPECT_EQ(f.bar.matchText, "No matches");
    EXPECT_TRUE(f.bar.nothingFound);
    // Enter on a text found nowhere finds it again (the page may have changed), never "next".
    f.find.Next();
    EXPECT_EQ(f.browser.calls.back(), "FindInPage zebra");
    f.find.Found(2);
    EXPECT_EQ(f.bar.matchText, "1 of 2");
    EXPECT_FALSE(f.bar.nothingFound);
    f.Type("");
    EXPECT_EQ(f.browser.calls.back(), "EndFindInPage");
    EXPECT_EQ(f.bar.matchText, "");
    EXPECT_FALSE(f.bar.nothingFound);
    f.find.Next(); // nothing to go to
    EXPECT_EQ(f.browser.calls.back(), "EndFindInPage");
}

TEST(PageFind, EnterBeforeTheAnswerAndAfterAnEdit) {
    FindFixture f;
    f.find.Open();
    f.Type("tide");
    f.find.Next(); // the page has not answered yet: no move
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"FindInPage tide"}));
    f.find.Found(2);
    // The text changed without a change event reaching the logic (a paste, say): Enter finds it.
    f.bar.text = "tides";
    f.find.Next();
    EXPECT_EQ(f.browser.calls.back(), "FindInPage tides");
}

TEST(PageFind, CloseUnmarksAndReopenFindsTheTextAgain) {
    FindFixture f;
    f.find.Open();
    f.Type("tide");
    f.find.Found(4);
    f.find.Close();
    EXPECT_FALSE(f.bar.shown);
    EXPECT_EQ(f.browser.calls.back(), "EndFindInPage");
    EXPECT_EQ(f.bar.matchText, "");
    f.find.Found(4); // late: dropped
    EXPECT_EQ(f.bar.matchText, "");
    f.find.Next(); // the bar is closed: Enter means nothing here
    EXPECT_EQ(f.browser.calls.back(), "EndFindInPage");
    f.find.PageLoaded(); // closed: nothing is found in a new page
    EXPECT_EQ(f.browser.calls.back(), "EndFindInPage");

    f.find.Open();
    EXPECT_EQ(f.browser.calls.back(), "FindInPage tide");
    f.find.Found(1);
    EXPECT_EQ(f.bar.matchText, "1 of 1");
    // A new page shown with the bar open is searched too.
    f.find.PageLoaded();
    EXPECT_EQ(f.browser.calls.back(), "FindInPage tide");
    f.find.Found(5);
    EXPECT_EQ(f.bar.matchText, "1 of 5");
}

} // namespace
} // namespace vellumark::app
