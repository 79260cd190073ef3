#pragma once

#include "ui/main_window_view.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellumark::app {

// Where and how large the main window opens.
struct WindowPlacement {
    enum class Kind { Maximised, Fixed, Centred };
    Kind kind = Kind::Centred;
    // Outer size; for Fixed also the top-left corner. Unused when Maximised.
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

// The window's placement from [Window] Width and Height: 1 maximises; 2 takes two thirds of a
// 640, 800 or 1024 pixel wide screen, centred, and a fixed 800 x 600 at (140, 80) on any other
// screen; any other Width is taken with Height as the size, centred.
//
// The result never reaches past the work area: a larger size is cut to it (a window of 100000
// pixels a side made the page view ask for a buffer of several gigabytes and show nothing), a
// fixed window that would stick out is moved back inside, and a negative size counts as none
// (the platform's smallest window).
WindowPlacement PlaceWindow(std::int32_t width, std::int32_t height, int screenWidth,
                            const ui::ScreenArea& workArea);

// Two books opened one after the other would open exactly on top of each other. The window
// `wanted` (outer area) moves down and right in steps of kCascadeStep until no window of `others`
// has its top-left corner within half a step of its own; when a step would take it past the work
// area's right or bottom edge, the steps start again from the work area's top-left corner. A
// window with no such free place (or no other window there) stays where it was wanted.
inline constexpr int kCascadeStep = 32;
ui::ScreenArea AwayFromOtherWindows(const ui::ScreenArea& wanted, const std::vector<ui::ScreenArea>& others,
                                    const ui::ScreenArea& workArea);

// Applies PlaceWindow() to the window, with the window's own screen width and work area, moved
// away from the other viewers' windows (AwayFromOtherWindows) when one stands in its place.
void ApplyWindowSize(std::int32_t width, std::int32_t height, ui::MainWindowView& window);

// Shows the logo `logoName` (a bare file name): the file of that name in the current directory
// when there is one, else the built-in picture written under that name into `tempFolder`. A file
// that is no picture the view may decode (see CheckPicture) leaves the logo view empty.
// Throws support::IoError when the built-in picture cannot be written.
void ShowLogo(const std::string& logoName, const std::string& tempFolder, ui::MainWindowView& window);

} // namespace vellumark::app
