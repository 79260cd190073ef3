#pragma once

#include "app/builtin_assets.h"
#include "support/profile_reader.h"
#include "ui/main_window_view.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vellumark::app {

// The book's configuration file, at the root of the extraction folder (its name in any letter
// case: FindExtractedFile).
inline constexpr const char* BookConfigFileName = "KESTRA.CFG";
inline constexpr std::size_t MaxCaptionLength = 255;

// Everything the viewer takes from "KESTRA.CFG", each value already cut and defaulted as the
// viewer uses it. Reading has no effects of its own; FormCreate applies the values in its order.
struct BookConfig {
    struct ButtonSettings {
        bool visible = true;
        std::string caption;
        // Paths at the root of the extraction folder (cut to 255 bytes at a character boundary);
        // not checked here.
        std::string focusedPicture;
        std::string normalPicture;
        bool operator==(const ButtonSettings&) const = default;
    };

    bool printingAllowed = true;
    bool toolbarVisible = true;
    // Every toolbar button, as the window is designed until the book says otherwise.
    std::map<ui::ToolbarButton, ButtonSettings> buttons = DesignedButtons();
    // Every menu item the configuration names a caption for.
    std::map<ui::MenuItem, std::string> menuCaptions = DesignedMenuCaptions();
    // The stored (scrambled) viewer password.
    std::string storedPassword;
    bool selectionAllowed = true;
    // The file-name part of [Logo] Gif.
    std::string logoName = DefaultLogoFileName;
    std::int32_t width = 2;
    std::int32_t height = 2;
    bool sizeable = true;
    std::string caption = "Folioscope";
    std::string firstPage = "index.html";
    // [HTML] Resume: the book started without a file opens where its reader left it.
    bool resume = true;

    // Shown, with their default captions and no pictures of the book's.
    static std::map<ui::ToolbarButton, ButtonSettings> DesignedButtons();
    static std::map<ui::MenuItem, std::string> DesignedMenuCaptions();

    bool operator==(const BookConfig&) const = default;
};

// Reads every key, with its default when the file, section or key is missing. `tempFolder` ends
// with '/' and is where button pictures are looked for, whatever folder the book names.
BookConfig ReadBookConfig(const support::ProfileReader& profile, const std::string& tempFolder);

// The toolbar and menu part of the configuration: printing is applied by the caller; this shows
// or hides the toolbar and each button, sets the button and menu captions, and disables the menu
// item of every button hidden by its own key.
void ApplyToolbarAndMenu(const BookConfig& config, ui::MainWindowView& window);

// Loads the configured button pictures that name existing files, their names matched against the
// extracted files in any letter case (FindExtractedFile): every focused look first, then every
// normal look, each in button order. The first unreadable picture throws, and so does one larger
// than a button could ever show (RequireUsableButtonPicture); those before it stay loaded.
void LoadButtonPictures(const BookConfig& config, const std::vector<std::string>& extractedFiles,
                        ui::MainWindowView& window);

} // namespace vellumark::app
