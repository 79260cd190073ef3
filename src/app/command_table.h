#pragma once

#include "ui/main_window_view.h"

#include <optional>
#include <span>
#include <string>

namespace vellumark::app {

class TForm1;
using CommandHandler = void (TForm1::*)();

// A key with its modifiers, as the reader presses it. `key` is a printable ASCII character (as
// the key is labelled, so '+' and '=' are two keys) or one of the named keys below.
struct KeyStroke {
    enum Modifier : unsigned { None = 0, Ctrl = 1, Shift = 2, Alt = 4 };
    enum Named : int { Left = 0x100, Right, F3, F5, F11, Escape, NumpadAdd, NumpadSubtract, Numpad0 };
    unsigned modifiers;
    int key;
    // The key the menu shows beside its item (one per item at most).
    bool shownInMenu = false;
};

// How a key reads in a menu or a tooltip: "Ctrl+B", "Alt+Left", "Ctrl++".
std::string KeyStrokeText(const KeyStroke& stroke);

// A command's item in the page area's context menu.
struct MenuPart {
    ui::MenuItem item;
    bool separatorAfter = false;
};

// Every command the viewer offers, declared once: the one handler that runs it, where the reader
// finds it, which keys of the book's configuration name it, and the keys that run it. Its button,
// its menu item and its keys all run that handler. The toolbar, the context menu, the shortcut
// keys, the configuration reading and the book tool's list of keys are all made from this table.
struct CommandDeclaration {
    // A short name that says which command it is (in messages and tests).
    const char* id;
    CommandHandler run;
    // The command's button on the toolbar, if it has one.
    std::optional<ui::ToolbarButton> button = std::nullopt;
    std::optional<MenuPart> menu = std::nullopt;
    // The caption of the button and menu item when the book names none.
    const char* defaultCaption = "";
    // [Buttons] keys of the command: STEM shows or hides its button (only a command with a
    // button has it), STEMFocus and STEMNoFocus name its pictures, STEMText its caption. Empty:
    // none.
    const char* buttonKeyStem = "";
    // The [Menu] key of the menu item's caption. Empty: none, the item keeps its caption.
    const char* menuTextKey = "";
    // Keys that run the command, wherever the page or the window has the keyboard.
    std::span<const KeyStroke> keys = {};
    // The keys do nothing while this menu item is disabled; without one, the command's own item.
    std::optional<ui::MenuItem> keysFollow = std::nullopt;
    // The keys run the command only in full screen; otherwise they keep their usual meaning.
    bool keysOnlyInFullScreen = false;
};

// In menu order; the toolbar's buttons stand in the same order.
std::span<const CommandDeclaration> Commands();

const CommandDeclaration& CommandOf(ui::MenuItem item);
const CommandDeclaration& CommandOf(ui::ToolbarButton button);

// The menu item whose disabling silences the command's keys (none: always).
std::optional<ui::MenuItem> KeyGateOf(const CommandDeclaration& command);

// The button's [Buttons] keys; empty when the command has none.
std::string ShownKey(const CommandDeclaration& command);
std::string FocusPictureKey(const CommandDeclaration& command);
std::string NormalPictureKey(const CommandDeclaration& command);
std::string ButtonTextKey(const CommandDeclaration& command);

} // namespace vellumark::app
