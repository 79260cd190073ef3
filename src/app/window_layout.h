#pragma once

#include "ui/main_window_view.h"

#include <cstdint>
#include <string>

namespace vellumark::app {

// Sizes and places the main window from [Window] Width and Height: 1 maximises; 2 takes two thirds
// of a 640, 800 or 1024 pixel wide screen, centred, and a fixed 800 x 600 at (140, 80) on any other
// screen; any other Width is taken with Height as the size, centred. Values are passed on unchanged.
void ApplyWindowSize(std::int32_t width, std::int32_t height, ui::MainWindowView& window);

// Shows the logo `logoName` (a bare file name): the file of that name in the current directory
// when there is one, else the built-in picture written under that name into `tempFolder`.
// Throws support::IoError when the built-in picture cannot be written.
void ShowLogo(const std::string& logoName, const std::string& tempFolder, ui::MainWindowView& window);

} // namespace vellumark::app
