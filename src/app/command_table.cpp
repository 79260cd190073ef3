/*
 * Declares every viewer command in one fixed table and answers lookups on it. Each entry ties a
 * TForm1 member handler to an optional toolbar button, an optional context-menu item,
 * configuration key names and key strokes taken from the constexpr arrays above it. CommandOf
 * walks the table in order to map a menu item or button back to its entry. KeyGateOf picks the
 * menu item that enables an entry's keys. The *Key helpers build [Buttons] key names from the
 * entry's stem, and KeyStrokeText formats a stroke for display.
 */
#include "app/command_table.h"

#include "app/tform1.h"

#include <array>
#include <stdexcept>

namespace vellumark::app {
namespace {

using K = KeyStroke;

// Each stroke is {modifiers, key, shownInMenu}. The third field marks the one stroke per list the
// menu shows: here Ctrl+B, not Alt+Left.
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
// Numpad keys are named keys distinct from the character '-' or '0', so both must be listed to
// work.
constexpr std::array<KeyStroke, 2> kZoomOutKeys{{{K::Ctrl, '-', true}, {K::Ctrl, K::NumpadSubtract}}};
constexpr std::array<KeyStroke, 2> kActualSizeKeys{{{K::Ctrl, '0', true}, {K::Ctrl, K::Numpad0}}};
// Keys the desktop's other programs have taught readers, with no item of their own.
constexpr std::array<KeyStroke, 1> kReloadKeys{{{K::None, K::F5}}};
// No stroke is marked shown, since RepeatFind has no menu item to show it beside.
constexpr std::array<KeyStroke, 1> kRepeatFindKeys{{{K::None, K::F3}}};
constexpr std::array<KeyStroke, 1> kFullScreenKeys{{{K::None, K::F11, true}}};
constexpr std::array<KeyStroke, 1> kFindInPagesKeys{{{K::Ctrl | K::Shift, 'F', true}}};
// Escape runs its command only in full screen, through keysOnlyInFullScreen on LeaveFullScreen
// below.
constexpr std::array<KeyStroke, 1> kLeaveFullScreenKeys{{{K::None, K::Escape}}};
constexpr std::array<KeyStroke, 1> kAddBookmarkKeys{{{K::Ctrl, 'D', true}}};

using B = ui::ToolbarButton;
using M = ui::MenuItem;
using F = TForm1;

// Entries follow menu order, and the buttons share that order. Fields left out keep the
// declaration's defaults: no button, no menu, empty strings and no keys. The last three entries
// have neither menu item nor button and are reached only by keys. Each button and each menu item
// appears in one entry at most, so the first match CommandOf finds is the only one.
const std::array<CommandDeclaration, 23> kCommands{{
    {.id = "Back",
     .run = &F::Back1Click,
     .button = B::Back,
     .menu = MenuPart{.item = M::Back1},
     .defaultCaption = "Back",
     .buttonKeyStem = "Back",
     .menuTextKey = "BackText",
     .keys = kBackKeys},
    {.id = "Forward",
     .run = &F::Forward1Click,
     .button = B::Forward,
     .menu = MenuPart{.item = M::Forward1},
     .defaultCaption = "Forward",
     .buttonKeyStem = "Forward",
     .menuTextKey = "ForwardText",
     .keys = kForwardKeys},
    {.id = "Open",
     .run = &F::Open1Click,
     .button = B::Open,
     .menu = MenuPart{.item = M::Open1},
     .defaultCaption = "Open",
     .buttonKeyStem = "Open",
     .menuTextKey = "OpenText",
     .keys = kOpenKeys},
    {.id = "Home",
     .run = &F::Home1Click,
     .button = B::Home,
     .menu = MenuPart{.item = M::Home1},
     .defaultCaption = "Home",
     .buttonKeyStem = "Home",
     .menuTextKey = "HomeText",
     .keys = kHomeKeys},
    {.id = "Search",
     .run = &F::Search1Click,
     .button = B::Search,
     .menu = MenuPart{.item = M::Search1},
     .defaultCaption = "Search",
     .buttonKeyStem = "Search",
     .menuTextKey = "SearchText"},
    // The toolbar has no Print button, but the book's configuration names one all the same.
    {.id = "Print",
     .run = &F::Print1Click,
     .menu = MenuPart{.item = M::Print1, .separatorAfter = true},
     .defaultCaption = "Print",
     .buttonKeyStem = "Print",
     .menuTextKey = "PrintText",
     .keys = kPrintKeys},
    {.id = "SelectAll",
     .run = &F::SelectAll1Click,
     .menu = MenuPart{.item = M::SelectAll1},
     .defaultCaption = "Select All",
     .menuTextKey = "SelectText",
     .keys = kSelectAllKeys},
    {.id = "Copy",
     .run = &F::CopytoClipboard1Click,
     .menu = MenuPart{.item = M::CopytoClipboard1, .separatorAfter = true},
     .defaultCaption = "Copy to Clipboard",
     .menuTextKey = "CopyText",
     .keys = kCopyKeys},
    {.id = "StopSound",
     .run = &F::StopSound1Click,
     .menu = MenuPart{.item = M::StopSound1, .separatorAfter = true},
     .defaultCaption = "Stop Sound",
     .menuTextKey = "StopText",
     .keys = kStopSoundKeys},
    // Beyond the book's configuration: no key names these items.
    {.id = "ZoomIn",
     .run = &F::ZoomIn1Click,
     .menu = MenuPart{.item = M::ZoomIn1},
     .defaultCaption = "Zoom In",
     .keys = kZoomInKeys},
    {.id = "ZoomOut",
     .run = &F::ZoomOut1Click,
     .menu = MenuPart{.item = M::ZoomOut1},
     .defaultCaption = "Zoom Out",
     .keys = kZoomOutKeys},
    {.id = "ActualSize",
     .run = &F::ActualSize1Click,
     .menu = MenuPart{.item = M::ActualSize1, .separatorAfter = true},
     .defaultCaption = "Actual Size",
     .keys = kActualSizeKeys},
    {.id = "About",
     .run = &F::About1Click,
     .menu = MenuPart{.item = M::About1},
     .defaultCaption = "About",
     .menuTextKey = "AboutText"},
    {.id = "Exit",
     .run = &F::Exit1Click,
     .button = B::Exit,
     .menu = MenuPart{.item = M::Exit1, .separatorAfter = true},
     .defaultCaption = "Exit",
     .buttonKeyStem = "Exit",
     .menuTextKey = "ExitText"},
    {.id = "FullScreen",
     .run = &F::FullScreen1Click,
     .menu = MenuPart{.item = M::FullScreen1},
     .defaultCaption = "Full Screen",
     .keys = kFullScreenKeys},
    {.id = "FindInPages",
     .run = &F::FindInPages1Click,
     .menu = MenuPart{.item = M::FindInPages1},
     .defaultCaption = "Find in All Pages...",
     .keys = kFindInPagesKeys},
    // Its key, "/", is the page's: the page tells it apart from a "/" typed into a text field.
    {.id = "FindInPage",
     .run = &F::FindInPage1Click,
     .menu = MenuPart{.item = M::FindInPage1},
     .defaultCaption = "Find in Page..."},
    {.id = "AddBookmark",
     .run = &F::AddBookmark1Click,
     .menu = MenuPart{.item = M::AddBookmark1},
     .defaultCaption = "Add Bookmark",
     .keys = kAddBookmarkKeys},
    {.id = "Bookmarks",
     .run = &F::Bookmarks1Click,
     .menu = MenuPart{.item = M::Bookmarks1},
     .defaultCaption = "Bookmarks..."},
    {.id = "History",
     .run = &F::History1Click,
     .menu = MenuPart{.item = M::History1},
     .defaultCaption = "History..."},
    {.id = "Reload", .run = &F::ReloadPage, .keys = kReloadKeys},
    // Finding the next page goes with the search: a book that takes the Search item away takes
    // this key too.
    {.id = "RepeatFind", .run = &F::RepeatFind, .keys = kRepeatFindKeys, .keysFollow = M::Search1},
    // Escape belongs to the page (and to the dialogs) except in full screen, where it leaves.
    {.id = "LeaveFullScreen",
     .run = &F::LeaveFullScreen,
     .keys = kLeaveFullScreenKeys,
     .keysOnlyInFullScreen = true},
}};

// An empty stem, the declaration's default "", yields an empty string rather than a bare suffix.
// So SelectAll's FocusPictureKey is "", while Back's is "BackFocus".
std::string Joined(const CommandDeclaration& command, const char* suffix) {
    return *command.buttonKeyStem ? std::string(command.buttonKeyStem) + suffix : std::string();
}

} // namespace

// Modifier prefixes come in the fixed order Ctrl, Shift, Alt whatever bits are set, so
// {Ctrl|Shift, '+'} reads "Ctrl+Shift++" and {Alt, Left} reads "Alt+Left".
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
        // Any key that is not named is cast to char and appended as is. This relies on it being
        // the printable ASCII the header allows.
        return text + static_cast<char>(stroke.key);
    }
}

// A span over the static table, valid for the whole run.
std::span<const CommandDeclaration> Commands() {
    return kCommands;
}

// Entries without a menu part are skipped. An item no entry lists throws std::logic_error instead
// of returning a fallback.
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
        // An empty optional compares unequal to any button, so commands without a button never
        // match here.
        if (command.button == button) {
            return command;
        }
    }
    throw std::logic_error("a toolbar button without a command");
}

// RepeatFind's keysFollow (Search1) takes precedence over its missing menu. Other commands use
// their own menu item. Reload and LeaveFullScreen have neither and get nullopt, so no menu item
// ever silences their keys.
std::optional<ui::MenuItem> KeyGateOf(const CommandDeclaration& command) {
    if (command.keysFollow) {
        return command.keysFollow;
    }
    return command.menu ? std::optional(command.menu->item) : std::nullopt;
}

// Only a command with a button gets a show/hide key. Print has the stem "Print" but no button, so
// this is "" for it while its picture and text keys are still built.
std::string ShownKey(const CommandDeclaration& command) {
    return command.button ? Joined(command, "") : std::string();
}

// For example, "BackFocus" or "ExitFocus".
std::string FocusPictureKey(const CommandDeclaration& command) {
    return Joined(command, "Focus");
}

// For example, "ExitNoFocus". An empty stem gives "".
std::string NormalPictureKey(const CommandDeclaration& command) {
    return Joined(command, "NoFocus");
}

// For Back through Exit this equals the command's menuTextKey, such as "SearchText". Per the
// declaration, this one is read under [Buttons] and that one under [Menu].
std::string ButtonTextKey(const CommandDeclaration& command) {
    return Joined(command, "Text");
}

} // namespace vellumark::app
