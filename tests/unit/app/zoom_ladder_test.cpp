/*
 * Tests ZoomLadder, which holds a zoom percentage starting at 100. ZoomIn and ZoomOut move it one
 * rung along the fixed steps from 50 to 300 and stop at either end, and ActualSize returns it to
 * 100. Steps calls a chosen member a number of times and collects each result.
 */
#include "app/zoom_ladder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace vellumark::app {
namespace {

// `step` is a pointer to a member such as &ZoomLadder::ZoomIn, called on `zoom` `count` times.
std::vector<int> Steps(ZoomLadder& zoom, int (ZoomLadder::*step)(), int count) {
    std::vector<int> seen;
    seen.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        seen.push_back((zoom.*step)());
    }
    return seen;
}

TEST(ZoomLadderTest, StartsAtActualSize) {
    EXPECT_EQ(ZoomLadder().Percent(), 100);
}

TEST(ZoomLadderTest, StepsUpAndDownTheLadderAndStopsAtItsEnds) {
    ZoomLadder zoom;
    // Seven rungs lead from 100 to 300; the eighth call stays at 300.
    EXPECT_EQ(Steps(zoom, &ZoomLadder::ZoomIn, 8),
              (std::vector<int>{110, 125, 150, 175, 200, 250, 300, 300}));
    // From 300 there are eleven rungs down to 50; the twelfth call stays at 50.
    EXPECT_EQ(Steps(zoom, &ZoomLadder::ZoomOut, 12),
              (std::vector<int>{250, 200, 175, 150, 125, 110, 100, 90, 80, 67, 50, 50}));
    EXPECT_EQ(zoom.Percent(), 50);
}

TEST(ZoomLadderTest, OutAndBackInLandsOnActualSizeAgain) {
    ZoomLadder zoom;
    Steps(zoom, &ZoomLadder::ZoomOut, 3);
    // Three steps out reach 90, 80 and 67, and three steps in come back through 80 and 90 to 100.
    EXPECT_EQ(Steps(zoom, &ZoomLadder::ZoomIn, 3).back(), 100);
}

TEST(ZoomLadderTest, ActualSizeFromAnywhere) {
    ZoomLadder zoom;
    zoom.ZoomIn();
    zoom.ZoomIn();
    // ActualSize both returns 100 and sets it, so Percent reads 100 afterwards.
    EXPECT_EQ(zoom.ActualSize(), 100);
    zoom.ZoomOut();
    EXPECT_EQ(zoom.ActualSize(), 100);
    EXPECT_EQ(zoom.Percent(), 100);
}

} // namespace
} // namespace vellumark::app
