#include "app/window_layout.h"

#include "app/viewer_fixture.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

using ui::ScreenArea;

TEST(AwayFromOtherWindows, ASecondBookStepsAsideWithinTheWorkArea) {
    const ScreenArea work{0, 0, 1280, 1024};
    const ScreenArea wanted{140, 80, 800, 600};
    const struct {
        const char* what;
        std::vector<ScreenArea> others;
        ScreenArea work;
        ScreenArea expected;
    } cases[] = {
        {"nobody there", {}, work, wanted},
        {"another book elsewhere", {{600, 400, 500, 400}}, work, wanted},
        {"another book exactly there", {{140, 80, 800, 600}}, work, {172, 112, 800, 600}},
        // The window manager's frame puts the other a few pixels off: still in the way.
        {"another book nearly there", {{145, 74, 810, 630}}, work, {172, 112, 800, 600}},
        {"two books there, one step apart",
         {{140, 80, 800, 600}, {172, 112, 800, 600}},
         work,
         {204, 144, 800, 600}},
        // No room for a step down and right: from the work area's corner, past a panel on top.
        {"no room to step", {{140, 80, 800, 600}}, {0, 30, 940, 650}, {0, 30, 800, 600}},
        {"the corner taken too",
         {{140, 80, 800, 600}, {0, 30, 800, 600}},
         {0, 30, 940, 650},
         {32, 62, 800, 600}},
        // A window as large as the work area has nowhere to go and stays.
        {"no room anywhere", {{0, 0, 1280, 1024}}, work, {0, 0, 1280, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenArea from =
            std::string(c.what) == "no room anywhere" ? ScreenArea{0, 0, 1280, 1024} : wanted;
        const ScreenArea placed = AwayFromOtherWindows(from, c.others, c.work);
        EXPECT_EQ(placed, c.expected) << placed.left << "," << placed.top;
        // Whatever happens, the window stays inside the work area when it fitted there.
        EXPECT_LE(placed.left + placed.width, c.work.left + c.work.width);
        EXPECT_LE(placed.top + placed.height, c.work.top + c.work.height);
    }
}

// The window as start-up places it: a book's usual place, or one step aside from another book.
TEST(ApplyWindowSize, TheSecondOfTwoBooksOpensBesideTheFirst) {
    testing::FakeMainWindowView window;
    ApplyWindowSize(2, 2, window); // 800 x 600 at (140, 80) on this screen
    EXPECT_EQ(window.bounds, (testing::FakeMainWindowView::Bounds{140, 80, 800, 600}));

    window.otherViewers = {{140, 80, 800, 600}};
    ApplyWindowSize(2, 2, window);
    EXPECT_EQ(window.bounds, (testing::FakeMainWindowView::Bounds{172, 112, 800, 600}));

    // A centred book beside another centred one: one step from the middle, no longer centred.
    testing::FakeMainWindowView centred;
    centred.otherViewers = {{340, 262, 600, 500}};
    ApplyWindowSize(600, 500, centred);
    EXPECT_FALSE(centred.centred);
    EXPECT_EQ(centred.bounds, (testing::FakeMainWindowView::Bounds{372, 294, 600, 500}));
    // With the other elsewhere it is centred as ever.
    testing::FakeMainWindowView alone;
    alone.otherViewers = {{0, 0, 300, 300}};
    ApplyWindowSize(600, 500, alone);
    EXPECT_TRUE(alone.centred);
}

} // namespace
} // namespace vellumark::app
