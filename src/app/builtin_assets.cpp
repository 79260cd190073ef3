/*
 * Serves the viewer's built-in pictures as spans over byte arrays pulled in from an included data
 * file, and writes the logo to disk on request. kButtons pairs each toolbar button with its
 * focused and unfocused pictures; BuiltinButtonPicture looks a button up there and picks one by
 * look. Write failures surface as support::IoError.
 */
#include "app/builtin_assets.h"

#include "support/io_error.h"

#include <fstream>

namespace vellumark::app {
namespace {

#include "app/builtin_assets_data.inc"

struct ButtonPictures {
    ui::ToolbarButton button;
    std::span<const std::uint8_t> focused;
    std::span<const std::uint8_t> normal;
};

// One row per toolbar button that has pictures; PicturesOf searches it in order.
constexpr ButtonPictures kButtons[] = {
    {ui::ToolbarButton::Back, kBackFocused, kBackNoFocus},
    {ui::ToolbarButton::Forward, kForwardFocused, kForwardNoFocus},
    {ui::ToolbarButton::Open, kOpenFocused, kOpenNoFocus},
    {ui::ToolbarButton::Home, kHomeFocused, kHomeNoFocus},
    {ui::ToolbarButton::Search, kSearchFocused, kSearchNoFocus},
    {ui::ToolbarButton::Exit, kExitFocused, kExitNoFocus},
};

// This is a linear search. A button missing from kButtons silently gets the first row's (Back's)
// pictures.
const ButtonPictures& PicturesOf(ui::ToolbarButton button) {
    for (const auto& entry : kButtons) {
        if (entry.button == button) {
            return entry;
        }
    }
    return kButtons[0];
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    // trunc replaces any existing file's content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    // This is checked again after close, so a failed write or close throws too. A failed open
    // skips the write and throws here.
    if (!out) {
        throw support::IoError("Cannot write the file " + path);
    }
}

} // namespace

std::span<const std::uint8_t> BuiltinLogoGif() {
    return kLogoGif;
}

std::span<const std::uint8_t> BuiltinButtonPicture(ui::ToolbarButton button, ui::ButtonLook look) {
    const auto& pictures = PicturesOf(button);
    // Any look other than Focused gets the normal picture.
    return look == ui::ButtonLook::Focused ? pictures.focused : pictures.normal;
}

void WriteBuiltinLogo(const std::string& path) {
    WriteBytes(path, BuiltinLogoGif());
}

} // namespace vellumark::app
