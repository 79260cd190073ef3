#include "app/command_table.h"

#include "app/tform1.h"

#include <array>
#include <stdexcept>

namespace vellumark::app {
namespace {

using K = KeyStroke;

constexpr std::array<KeyStroke, 2> kBackKeys{{{K::Alt, K::Left}, {K::Ctrl, 'B', true}}};
constexpr std::array<KeyStroke, 2> kForwardKeys{{{K::Alt, K::Right}, {K::Ctrl, 'F', true}}};
constexpr std::array<KeyStroke, 1> kOpenKeys{{{K::Ctrl, 'O', true}}};
constexpr std::array<KeyStroke, 1> kHomeKeys{{{K::Ctrl, 'H', true}}};
constexpr std::array<KeyStroke, 1> kPrintKeys{{{K::Ctrl, 'P', true}}};
constexpr std::array<KeyStroke, 1> kSelectAllKeys{{{K::Ctrl, 'A', true}}};
constexpr std::array<KeyStroke, 1> kCopyKeys{{{K::Ctrl, 'C', true}}};
constexpr std::array<KeyStroke, 1> kStopSoundKeys{{{K::Ctrl, 'S', true}}};
// Plus is a shifted key on most keyboards, so with or without Shift, and the key beside it.
constexpr std::array<KeyStroke, 5> kZoomInKeys{{{K::Ctrl, '+', true},
                                                {K::Ctrl | K::Shift, '+'},
                                                {K::Ctrl, '='},
                                                {K::Ctrl | K::Shift, '='},
                                                {K::Ctrl, K::NumpadAdd}}};
constexpr std::array<KeyStroke, 2> kZoomOutKeys{{{K::Ctrl, '-', true}, {K::Ctrl, K::NumpadSubtract}}};
constexpr std::array<KeyStroke, 2> kActualSizeKeys{{{K::Ctrl, '0', true}, {K::Ctrl, K::Numpad0}}};
// Keys the desktop's other programs have taught readers, with no item of their own.
constexpr std::array<KeyStroke, 1> kReloadKeys{{{K::None, K::F5}}};
constexpr std::array<KeyStroke, 1> kRepeatFindKeys{{{K::None, K::F3}}};
constexpr std::array<KeyStroke, 1> kFullScreenKeys{{{K::None, K::F11, true}}};
constexpr std::array<KeyStroke, 1> kFindInPagesKeys{{{K::Ctrl | K::Shift, 'F', true}}};
constexpr std::array<KeyStroke, 1> kLeaveFullScreenKeys{{{K::None, K::Escape}}};
constexpr std::array<KeyStroke, 1> kAddBookmarkKeys{{{K::Ctrl, 'D', true}}};

using B = ui::ToolbarButton;
using M = ui::MenuItem;
using F = TForm1;

const std::array<CommandDeclaration, 22> kCommands{{
    {"Back", ToolbarPart{B::Back, &F::ExplorerButton1Click}, MenuPart{M::Back1, &F::Back1Click}, "Back",
     "Back", "BackText", kBackKeys},
    {"Forward", ToolbarPart{B::Forward, &F::ExplorerButton2Click}, MenuPart{M::Forward1, &F::Forward1Click},
     "Forward", "Forward", "ForwardText", kForwardKeys},
    {"Open", ToolbarPart{B::Open, &F::ExplorerButton3Click}, MenuPart{M::Open1, &F::Open1Click}, "Open",
     "Open", "OpenText", kOpenKeys},
    {"Home", ToolbarPart{B::Home, &F::ExplorerButton4Click}, MenuPart{M::Home1, &F::Home1Click}, "Home",
     "Home", "HomeText", kHomeKeys},
    {"Search", ToolbarPart{B::Search, &F::ExplorerButton5Click}, MenuPart{M::Search1, &F::Search1Click},
     "Search", "Search", "SearchText"},
    // The toolbar has no Print button, but the book's configuration names one all the same.
    {"Print", std::nullopt, MenuPart{M::Print1, &F::Print1Click, true}, "Print", "Print", "PrintText",
     kPrintKeys},
    {"SelectAll", std::nullopt, MenuPart{M::SelectAll1, &F::SelectAll1Click}, "Select All", "", "SelectText",
     kSelectAllKeys},
    {"Copy", std::nullopt, MenuPart{M::CopytoClipboard1, &F::CopytoClipboard1Click, true},
     "Copy to Clipboard", "", "CopyText", kCopyKeys},
    {"StopSound", std::nullopt, MenuPart{M::StopSound1, &F::StopSound1Click, true}, "Stop Sound", "",
     "StopText", kStopSoundKeys},
    // Beyond the book's configuration: no key names these items.
    {"ZoomIn", std::nullopt, MenuPart{M::ZoomIn1, &F::ZoomIn1Click}, "Zoom In", "", "", kZoomInKeys},
    {"ZoomOut", std::nullopt, MenuPart{M::ZoomOut1, &F::ZoomOut1Click}, "Zoom Out", "", "", kZoomOutKeys},
    {"ActualSize", std::nullopt, MenuPart{M::ActualSize1, &F::ActualSize1Click, true}, "Actual Size", "", "",
     kActualSizeKeys},
    {"About", std::nullopt, MenuPart{M::About1, &F::About1Click}, "About", "", "AboutText"},
    {"Exit", ToolbarPart{B::Exit, &F::ExplorerButton7Click}, MenuPart{M::Exit1, &F::Exit1Click, true}, "Exit",
     "Exit", "ExitText"},
    {"FullScreen", std::nullopt, MenuPart{M::FullScreen1, &F::FullScreen1Click}, "Full Screen", "", "",
     kFullScreenKeys},
    {"FindInPages", std::nullopt, MenuPart{M::FindInPages1, &F::FindInPages1Click}, "Find in All Pages...",
     "", "", kFindInPagesKeys},
    {"AddBookmark", std::nullopt, MenuPart{M::AddBookmark1, &F::AddBookmark1Click}, "Add Bookmark", "", "",
     kAddBookmarkKeys},
    {"Bookmarks", std::nullopt, MenuPart{M::Bookmarks1, &F::Bookmarks1Click}, "Bookmarks...", "", ""},
    {"History", std::nullopt, MenuPart{M::History1, &F::History1Click}, "History...", "", ""},
    {"Reload", std::nullopt, std::nullopt, "", "", "", kReloadKeys, &F::ReloadPage},
    // Finding the next page goes with the search: a book that takes the Search item away takes
    // this key too.
    {"RepeatFind", std::nullopt, std::nullopt, "", "", "", kRepeatFindKeys, &F::RepeatFind, M::Search1},
    // Escape belongs to the page (and to the dialogs) except in full screen, where it leaves.
    {"LeaveFullScreen", std::nullopt, std::nullopt, "", "", "", kLeaveFullScreenKeys, &F::LeaveFullScreen,
     std::nullopt, true},
}};

std::string Joined(const CommandDeclaration& command, const char* suffix) {
    return *command.buttonKeyStem ? std::string(command.buttonKeyStem) + suffix : std::string();
}

} // namespace

std::string KeyStrokeText(const KeyStroke& stroke) {
    std::string text;
    if ((stroke.modifiers & KeyStroke::Ctrl) != 0) {
        text += "Ctrl+";
    }
    if ((stroke.modifiers & KeyStroke::Shift) != 0) {
        text += "Shift+";
    }
    if ((stroke.modifiers & KeyStroke::Alt) != 0) {
        text += "Alt+";
    }
    switch (stroke.key) {
    case KeyStroke::Left:
        return text + "Left";
    case KeyStroke::Right:
        return text + "Right";
    case KeyStroke::F3:
        return text + "F3";
    case KeyStroke::F5:
        return text + "F5";
    case KeyStroke::F11:
        return text + "F11";
    case KeyStroke::Escape:
        return text + "Esc";
    case KeyStroke::NumpadAdd:
        return text + "Num+";
    case KeyStroke::NumpadSubtract:
        return text + "Num-";
    case KeyStroke::Numpad0:
        return text + "Num0";
    default:
        return text + static_cast<char>(stroke.key);
    }
}

std::span<const CommandDeclaration> Commands() {
    return kCommands;
}

const CommandDeclaration& CommandOf(ui::MenuItem item) {
    for (const auto& command : kCommands) {
        if (command.menu && command.menu->item == item) {
            return command;
        }
    }
    throw std::logic_error("a menu item without a command");
}

const CommandDeclaration& CommandOf(ui::ToolbarButton button) {
    for (const auto& command : kCommands) {
        if (command.button && command.button->button == button) {
            return command;
        }
    }
    throw std::logic_error("a toolbar button without a command");
}

CommandHandler KeyCommandOf(const CommandDeclaration& command) {
    if (command.keyCommand != nullptr) {
        return command.keyCommand;
    }
    return command.menu ? command.menu->click : nullptr;
}

std::optional<ui::MenuItem> KeyGateOf(const CommandDeclaration& command) {
    if (command.keysFollow) {
        return command.keysFollow;
    }
    return command.menu ? std::optional(command.menu->item) : std::nullopt;
}

std::string ShownKey(const CommandDeclaration& command) {
    return command.button ? Joined(command, "") : std::string();
}

std::string FocusPictureKey(const CommandDeclaration& command) {
    return Joined(command, "Focus");
}

std::string NormalPictureKey(const CommandDeclaration& command) {
    return Joined(command, "NoFocus");
}

std::string ButtonTextKey(const CommandDeclaration& command) {
    return Joined(command, "Text");
}

} // namespace vellumark::app
