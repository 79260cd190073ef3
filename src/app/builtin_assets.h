#pragma once

#include "ui/main_window_view.h"

#include <cstdint>
#include <span>
#include <string>

namespace vellumark::app {

// The pictures built into the viewer, used when a book brings none of its own: the animated logo
// (a looping GIF89a of 48 x 36 pixels, 15 frames) and the two looks of each toolbar button
// (256-colour BMP files; the bottom-left pixel's colour is see-through). The bytes are generated
// by scripts/make-builtin-assets.py.

// The file name the built-in logo is written under when the book configures no other.
inline constexpr const char* DefaultLogoFileName = "rhcorner.gif";

std::span<const std::uint8_t> BuiltinLogoGif();
std::span<const std::uint8_t> BuiltinButtonPicture(ui::ToolbarButton button, ui::ButtonLook look);

// Writes the built-in logo, byte for byte, to `path` (creating or replacing the file).
// Throws support::IoError naming the file when it cannot be written.
void WriteBuiltinLogo(const std::string& path);

} // namespace vellumark::app
