#include "app/book_config.h"
#include "support/files.h"

#include "app/command_table.h"
#include "app/extracted_names.h"
#include "app/picture_bounds.h"
#include "protect/scrambler.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

namespace vellumark::app {
namespace {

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

// A caption keeps its first 255 bytes as the book stores them: 255 characters of a caption
// written in Windows-1252, and never part of a character of a UTF-8 one (which would spoil the
// whole caption). It is shown in UTF-8.
std::string Caption(const std::string& value) {
    const std::string cut = support::LeftTextAtCharBoundary(value, MaxCaptionLength);
    return support::IsValidUtf8(value) ? cut : support::Windows1252ToUtf8(cut);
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
    for (const auto& command : Commands()) {
        if (!command.button) {
            continue; // keys of a button the toolbar does not have: read by no one
        }
        auto& button = config.buttons[*command.button];
        button.visible = IsOn(profile.ReadString("Buttons", ShownKey(command), "1"));
        button.focusedPicture =
            PicturePath(profile.ReadString("Buttons", FocusPictureKey(command), ""), tempFolder);
        button.normalPicture =
            PicturePath(profile.ReadString("Buttons", NormalPictureKey(command), ""), tempFolder);
        button.caption =
            Caption(profile.ReadString("Buttons", ButtonTextKey(command), command.defaultCaption));
    }
    for (const auto& command : Commands()) {
        if (command.menu && *command.menuTextKey) {
            config.menuCaptions[command.menu->item] =
                Caption(profile.ReadString("Menu", command.menuTextKey, command.defaultCaption));
        }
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
    // Only "0" turns it off: a book that says nothing reopens where its reader left it.
    config.resume = profile.ReadString("HTML", "Resume", "1") != "0";
    return config;
}

std::map<ui::ToolbarButton, BookConfig::ButtonSettings> BookConfig::DesignedButtons() {
    std::map<ui::ToolbarButton, ButtonSettings> buttons;
    for (const auto& command : Commands()) {
        if (command.button) {
            buttons[*command.button].caption = command.defaultCaption;
        }
    }
    return buttons;
}

std::map<ui::MenuItem, std::string> BookConfig::DesignedMenuCaptions() {
    std::map<ui::MenuItem, std::string> captions;
    for (const auto& command : Commands()) {
        if (command.menu && *command.menuTextKey) {
            captions[command.menu->item] = command.defaultCaption;
        }
    }
    return captions;
}

void ApplyToolbarAndMenu(const BookConfig& config, ui::MainWindowView& window) {
    window.SetToolbarVisible(config.toolbarVisible);
    const auto buttonOf = [&](const CommandDeclaration& command) -> const BookConfig::ButtonSettings* {
        if (!command.button) {
            return nullptr;
        }
        const auto found = config.buttons.find(*command.button);
        return found == config.buttons.end() ? nullptr : &found->second;
    };
    for (const auto& command : Commands()) {
        if (const auto* button = buttonOf(command)) {
            window.SetButtonVisible(*command.button, button->visible);
            window.SetButtonCaption(*command.button, button->caption);
        }
    }
    for (const auto& command : Commands()) {
        if (!command.menu) {
            continue;
        }
        if (const auto caption = config.menuCaptions.find(command.menu->item);
            caption != config.menuCaptions.end()) {
            window.SetMenuItemCaption(command.menu->item, caption->second);
        }
    }
    // Only a button hidden by its own key takes its menu item with it; hiding the whole toolbar
    // leaves every command reachable from the menu.
    for (const auto& command : Commands()) {
        if (const auto* button = buttonOf(command); button != nullptr && !button->visible && command.menu) {
            window.SetMenuItemEnabled(command.menu->item, false);
        }
    }
}

void LoadButtonPictures(const BookConfig& config, const std::vector<std::string>& extractedFiles,
                        ui::MainWindowView& window) {
    const auto load = [&](ui::ButtonLook look) {
        for (const auto& command : Commands()) {
            const auto found = command.button ? config.buttons.find(*command.button) : config.buttons.end();
            if (found == config.buttons.end()) {
                continue;
            }
            const auto& settings = found->second;
            const std::string path =
                FindExtractedFile(extractedFiles, look == ui::ButtonLook::Focused ? settings.focusedPicture
                                                                                  : settings.normalPicture);
            if (support::FileExists(path)) {
                RequireUsableButtonPicture(path);
                window.LoadButtonPicture(*command.button, look, path);
            }
        }
    };
    load(ui::ButtonLook::Focused);
    load(ui::ButtonLook::Normal);
}

} // namespace vellumark::app
