/*
 * Decides where the main window opens, from the book's [Window] Width and Height, and applies that
 * to the window. PlaceWindow turns the two values into a maximised, centred or fixed placement
 * bounded by the work area. ApplyWindowSize works out the centred window's actual corner and
 * shifts the window off other viewers' windows with AwayFromOtherWindows; a shifted window becomes
 * fixed. It then hands the result to the window. ShowLogo fills the logo view from a file in the
 * current directory or from the built-in picture.
 */
#include "app/window_layout.h"
#include "support/files.h"

#include "app/builtin_assets.h"
#include "app/picture_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vellumark::app {
namespace {

using Kind = WindowPlacement::Kind;

// The size the book asks for, before the screen bounds it.
WindowPlacement SizeTableEntry(std::int32_t width, std::int32_t height, int screenWidth) {
    // Width 1 maximises whatever Height says.
    if (width == 1) {
        return {Kind::Maximised};
    }
    // Every width but 1 and 2, zero and negative ones included, is passed on unchanged for
    // PlaceWindow to bound.
    if (width != 2) {
        return {Kind::Centred, 0, 0, width, height};
    }
    // Two thirds of the common screens, rounded down.
    switch (screenWidth) {
    case 640:
        return {Kind::Centred, 0, 0, 426, 320};
    case 800:
        return {Kind::Centred, 0, 0, 533, 400};
    case 1024:
        return {Kind::Centred, 0, 0, 682, 512};
    default:
        // An unlisted screen width gets 800 x 600 at (140, 80), which PlaceWindow may still move
        // back inside the work area.
        return {Kind::Fixed, 140, 80, 800, 600};
    }
}

// std::max is applied last, so low wins when high lies below it.
int Bounded(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

} // namespace

WindowPlacement PlaceWindow(std::int32_t width, std::int32_t height, int screenWidth,
                            const ui::ScreenArea& workArea) {
    WindowPlacement placement = SizeTableEntry(width, height, screenWidth);
    if (placement.kind == Kind::Maximised) {
        return placement;
    }
    // A width of 100000 on a 1920-wide work area becomes 1920, and -50 becomes 0; the max with 0
    // keeps a negative work area from pushing the upper bound below zero.
    placement.width = Bounded(placement.width, 0, std::max(0, workArea.width));
    placement.height = Bounded(placement.height, 0, std::max(0, workArea.height));
    if (placement.kind == Kind::Fixed) {
        // The width is already no wider than the work area, so the range is never empty. With a
        // work area at left 0 that is 900 wide, an 800-wide window's left is bounded to 0..100, so
        // 140 becomes 100.
        placement.left =
            Bounded(placement.left, workArea.left, workArea.left + workArea.width - placement.width);
        placement.top =
            Bounded(placement.top, workArea.top, workArea.top + workArea.height - placement.height);
    }
    return placement;
}

ui::ScreenArea AwayFromOtherWindows(const ui::ScreenArea& wanted, const std::vector<ui::ScreenArea>& others,
                                    const ui::ScreenArea& workArea) {
    // A corner is taken when another window's corner lies within 15 pixels of it on both axes
    // (strictly under half of kCascadeStep).
    const auto free = [&](int left, int top) {
        return std::none_of(others.begin(), others.end(), [&](const ui::ScreenArea& other) {
            return std::abs(other.left - left) < kCascadeStep / 2 &&
                   std::abs(other.top - top) < kCascadeStep / 2;
        });
    };
    // Only the right and bottom edges are tested; the starting points already lie at or right of
    // and below the wanted corner or the work area's corner.
    const auto fits = [&](int left, int top) {
        return left + wanted.width <= workArea.left + workArea.width &&
               top + wanted.height <= workArea.top + workArea.height;
    };
    if (free(wanted.left, wanted.top)) {
        return wanted;
    }
    // The first walk runs diagonally from the wanted corner, the second from the work area's
    // top-left. Each stops at the first position that would overflow, so both end.
    for (const auto& [startLeft, startTop] :
         {std::pair{wanted.left, wanted.top}, std::pair{workArea.left, workArea.top}}) {
        for (int left = startLeft, top = startTop; fits(left, top);
             left += kCascadeStep, top += kCascadeStep) {
            if (free(left, top)) {
                return {left, top, wanted.width, wanted.height};
            }
        }
    }
    return wanted;
}

void ApplyWindowSize(std::int32_t width, std::int32_t height, ui::MainWindowView& window) {
    const ui::ScreenArea workArea = window.WorkArea();
    WindowPlacement placement = PlaceWindow(width, height, window.ScreenWidth(), workArea);
    if (placement.kind != Kind::Maximised) {
        // A centred window stands in the middle of the work area, as the window layer centres it.
        const ui::ScreenArea wanted =
            placement.kind == Kind::Fixed
                ? ui::ScreenArea{placement.left, placement.top, placement.width, placement.height}
                : ui::ScreenArea{workArea.left + (workArea.width - placement.width) / 2,
                                 workArea.top + (workArea.height - placement.height) / 2, placement.width,
                                 placement.height};
        const ui::ScreenArea placed = AwayFromOtherWindows(wanted, window.OtherViewerWindows(), workArea);
        // Only a moved window becomes Fixed; an unmoved centred one stays Centred and is centred
        // by the window layer itself.
        if (placed != wanted) {
            placement = {Kind::Fixed, placed.left, placed.top, placed.width, placed.height};
        }
    }
    switch (placement.kind) {
    case Kind::Maximised:
        window.Maximize();
        break;
    case Kind::Fixed:
        window.SetBounds(placement.left, placement.top, placement.width, placement.height);
        break;
    case Kind::Centred:
        window.SetSizeCentred(placement.width, placement.height);
        break;
    }
}

void ShowLogo(const std::string& logoName, const std::string& tempFolder, ui::MainWindowView& window) {
    // A file that exists but fails CheckPicture leaves the logo view empty rather than falling
    // back to the built-in picture.
    if (support::FileExists(logoName)) {
        // A picture the view may not decode is not shown at all, as a file that is no picture.
        if (CheckPicture(logoName).verdict == PictureVerdict::Usable) {
            window.ShowLogoPicture(logoName);
        }
        return;
    }
    // The name has no folder part, so the picture always lands inside the private folder.
    const std::string path = tempFolder + logoName;
    WriteBuiltinLogo(path);
    window.ShowLogoPicture(path);
}

} // namespace vellumark::app
