#include "app/book_config.h"
#include "support/files.h"

#include "app/extracted_names.h"
#include "app/picture_bounds.h"
#include "protect/scrambler.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

namespace vellumark::app {
namespace {

struct ButtonKeys {
    const char* shown;
    const char* focus;
    const char* noFocus;
    const char* text;
    const char* defaultCaption;
};

// In ui::ToolbarButton order.
constexpr ButtonKeys buttonKeys[] = {
    {"Back", "BackFocus", "BackNoFocus", "BackText", "Back"},
    {"Forward", "ForwardFocus", "ForwardNoFocus", "ForwardText", "Forward"},
    {"Open", "OpenFocus", "OpenNoFocus", "OpenText", "Open"},
    {"Home", "HomeFocus", "HomeNoFocus", "HomeText", "Home"},
    {"Search", "SearchFocus", "SearchNoFocus", "SearchText", "Search"},
    {"Exit", "ExitFocus", "ExitNoFocus", "ExitText", "Exit"},
};

struct MenuKey {
    const char* text;
    const char* defaultCaption;
};

// In ui::MenuItem order.
constexpr MenuKey menuKeys[] = {
    {"BackText", "Back"},         {"ForwardText", "Forward"},
    {"OpenText", "Open"},         {"HomeText", "Home"},
    {"SearchText", "Search"},     {"PrintText", "Print"},
    {"SelectText", "Select All"}, {"CopyText", "Copy to Clipboard"},
    {"StopText", "Stop Sound"},   {"AboutText", "About"},
    {"ExitText", "Exit"},
};

// The menu item that runs the same command as each toolbar button.
constexpr ui::MenuItem menuOfButton[] = {ui::MenuItem::Back1, ui::MenuItem::Forward1, ui::MenuItem::Open1,
                                         ui::MenuItem::Home1, ui::MenuItem::Search1,  ui::MenuItem::Exit1};

// Switches are exact: "1" is on, "yes", "01" or empty text are not.
bool IsOn(const std::string& value) {
    return value == "1";
}

// Names and captions of a configuration written on Windows are in its code page; the extracted
// files' names and the window's texts are UTF-8.
std::string ReadText(const support::ProfileReader& profile, const char* section, const char* key,
                     std::string_view defaultValue) {
    return support::TextFromWindows(profile.ReadString(section, key, defaultValue));
}

// Captions are shown as UTF-8: a cut inside a character would spoil the whole caption.
std::string Caption(const std::string& value) {
    return support::LeftTextAtCharBoundary(support::TextFromWindows(value), MaxCaptionLength);
}

// Pictures are always looked for at the root of the extraction folder, by their file name alone.
std::string PicturePath(const std::string& value, const std::string& tempFolder) {
    return support::LeftTextAtCharBoundary(
        tempFolder + support::FileNamePart(support::TextFromWindows(value)), MaxCaptionLength);
}

} // namespace

BookConfig ReadBookConfig(const support::ProfileReader& profile, const std::string& tempFolder) {
    BookConfig config;
    config.printingAllowed = IsOn(profile.ReadString("Security", "Printing", "1"));
    config.toolbarVisible = IsOn(profile.ReadString("Buttons", "Visible", "1"));
    for (std::size_t i = 0; i < config.buttons.size(); ++i) {
        auto& button = config.buttons[i];
        const auto& keys = buttonKeys[i];
        button.visible = IsOn(profile.ReadString("Buttons", keys.shown, "1"));
        button.focusedPicture = PicturePath(profile.ReadString("Buttons", keys.focus, ""), tempFolder);
        button.normalPicture = PicturePath(profile.ReadString("Buttons", keys.noFocus, ""), tempFolder);
        button.caption = Caption(profile.ReadString("Buttons", keys.text, keys.defaultCaption));
    }
    for (std::size_t i = 0; i < config.menuCaptions.size(); ++i) {
        config.menuCaptions[i] =
            Caption(profile.ReadString("Menu", menuKeys[i].text, menuKeys[i].defaultCaption));
    }
    config.storedPassword = profile.ReadString("Security", "Password", protect::DefaultViewerPassword());
    config.selectionAllowed = IsOn(profile.ReadString("Security", "Select", "1"));
    const std::string logo = support::TrimSpaces(ReadText(profile, "Logo", "Gif", DefaultLogoFileName));
    config.logoName = support::FileNamePart(logo.empty() ? std::string(DefaultLogoFileName) : logo);
    config.width = profile.ReadInteger("Window", "Width", 2);
    config.height = profile.ReadInteger("Window", "Height", 2);
    config.sizeable = profile.ReadString("Window", "Sizeable", "1") != "0";
    config.caption = ReadText(profile, "Window", "Caption", "Folioscope");
    config.firstPage = ReadText(profile, "HTML", "First", "index.html");
    return config;
}

void ApplyToolbarAndMenu(const BookConfig& config, ui::MainWindowView& window) {
    window.SetToolbarVisible(config.toolbarVisible);
    for (std::size_t i = 0; i < config.buttons.size(); ++i) {
        const auto button = static_cast<ui::ToolbarButton>(i);
        window.SetButtonVisible(button, config.buttons[i].visible);
        window.SetButtonCaption(button, config.buttons[i].caption);
    }
    for (std::size_t i = 0; i < config.menuCaptions.size(); ++i) {
        window.SetMenuItemCaption(static_cast<ui::MenuItem>(i), config.menuCaptions[i]);
    }
    // Only a button hidden by its own key takes its menu item with it; hiding the whole toolbar
    // leaves every command reachable from the menu.
    for (std::size_t i = 0; i < config.buttons.size(); ++i) {
        if (!config.buttons[i].visible) {
            window.SetMenuItemEnabled(menuOfButton[i], false);
        }
    }
}

void LoadButtonPictures(const BookConfig& config, const std::vector<std::string>& extractedFiles,
                        ui::MainWindowView& window) {
    const auto load = [&](std::size_t i, ui::ButtonLook look, const std::string& configured) {
        const std::string path = FindExtractedFile(extractedFiles, configured);
        if (support::FileExists(path)) {
            RequireUsableButtonPicture(path);
            window.LoadButtonPicture(static_cast<ui::ToolbarButton>(i), look, path);
        }
    };
    for (std::size_t i = 0; i < config.buttons.size(); ++i) {
        load(i, ui::ButtonLook::Focused, config.buttons[i].focusedPicture);
    }
    for (std::size_t i = 0; i < config.buttons.size(); ++i) {
        load(i, ui::ButtonLook::Normal, config.buttons[i].normalPicture);
    }
}

} // namespace vellumark::app
