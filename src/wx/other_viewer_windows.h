#pragma once

#include "ui/main_window_view.h"

#include <vector>

namespace vellumark::wx {

// The outer areas of the main windows of the other viewers running on this X screen (books open
// side by side), as the window manager has framed them. A viewer's main window is told by its
// window class "Vellumark", a normal (not dialog) window type and no owner window. Empty on a
// display that is not X11: there, the compositor places the windows and no program sees others'.
std::vector<ui::ScreenArea> OtherViewerWindows();

} // namespace vellumark::wx
