/*
 * Keeps the page zoom on a sorted ladder of twelve percentages, 50 to 300, found by binary search.
 */
#include "app/zoom_ladder.h"

#include <algorithm>
#include <array>

namespace vellumark::app {
namespace {

constexpr std::array<int, 12> kSteps{50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

} // namespace

int ZoomLadder::ZoomIn() {
    // The first step above the current one: 100 gives 110, while 300 finds none and stays.
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), percent_);
    if (next != kSteps.end()) {
        percent_ = *next;
    }
    return percent_;
}

int ZoomLadder::ZoomOut() {
    // The step before the first one not below the current: 100 gives 90, while 50 has none and
    // stays.
    const auto next = std::lower_bound(kSteps.begin(), kSteps.end(), percent_);
    if (next != kSteps.begin()) {
        percent_ = *(next - 1);
    }
    return percent_;
}

int ZoomLadder::ActualSize() {
    percent_ = kActualSize;
    return percent_;
}

void ZoomLadder::StartAt(int percent) {
    if (IsStep(percent)) {
        percent_ = percent;
    }
}

bool ZoomLadder::IsStep(int percent) {
    return std::binary_search(kSteps.begin(), kSteps.end(), percent);
}

} // namespace vellumark::app
