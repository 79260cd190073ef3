/*
 * Checks the command table returned by Commands(). Ids, toolbar buttons, menu items and key
 * strokes must each be claimed once, and CommandOf must find the same entry again. Buttons and
 * items must come out in a fixed order, and KeyStrokeText must write each stroke in the expected
 * form.
 */
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace vellumark::app {
namespace {

using ui::MenuItem;
using ui::ToolbarButton;

// Each button and each menu item belongs to one command, and no key runs two commands.
TEST(CommandTable, EveryButtonItemAndKeyBelongsToOneCommand) {
    std::set<std::string> ids;
    std::set<ToolbarButton> buttons;
    std::set<MenuItem> items;
    // A stroke is keyed by its modifier bits and key code, so the same key with other modifiers
    // counts as a different stroke.
    std::set<std::pair<unsigned, int>> keys;
    for (const auto& command : Commands()) {
        SCOPED_TRACE(command.id);
        EXPECT_TRUE(ids.insert(command.id).second);
        if (command.button) {
            EXPECT_TRUE(buttons.insert(*command.button).second);
            // CommandOf must hand back this very table entry, which the address comparison checks,
            // not a copy with equal fields.
            EXPECT_EQ(&CommandOf(*command.button), &command);
        }
        if (command.menu) {
            EXPECT_TRUE(items.insert(command.menu->item).second);
            EXPECT_EQ(&CommandOf(command.menu->item), &command);
        }
        int shownInMenu = 0;
        for (const auto& stroke : command.keys) {
            EXPECT_TRUE(keys.insert({stroke.modifiers, stroke.key}).second) << KeyStrokeText(stroke);
            shownInMenu += stroke.shownInMenu ? 1 : 0;
        }
        // At most one stroke per command is shown beside its menu item, and a command without a
        // menu item shows none.
        EXPECT_LE(shownInMenu, command.menu ? 1 : 0);
        EXPECT_NE(command.run, nullptr);
    }
    // Six buttons and twenty menu items, each counted once by the sets above.
    EXPECT_EQ(buttons.size(), 6u);
    EXPECT_EQ(items.size(), 20u);
}

// The toolbar and the menu stand in the window's designed order.
TEST(CommandTable, ButtonsAndItemsInTheirDesignedOrder) {
    std::vector<ToolbarButton> buttons;
    std::vector<MenuItem> items;
    // The lists are built in table order, so the comparisons below check the order of Commands()
    // itself.
    for (const auto& command : Commands()) {
        if (command.button) {
            buttons.push_back(*command.button);
        }
        if (command.menu) {
            items.push_back(command.menu->item);
        }
    }
    using B = ToolbarButton;
    using M = MenuItem;
    EXPECT_EQ(buttons, (std::vector{B::Back, B::Forward, B::Open, B::Home, B::Search, B::Exit}));
    EXPECT_EQ(items, (std::vector{M::Back1,       M::Forward1,     M::Open1,       M::Home1,
                                  M::Search1,     M::Print1,       M::SelectAll1,  M::CopytoClipboard1,
                                  M::StopSound1,  M::ZoomIn1,      M::ZoomOut1,    M::ActualSize1,
                                  M::About1,      M::Exit1,        M::FullScreen1, M::FindInPages1,
                                  M::FindInPage1, M::AddBookmark1, M::Bookmarks1,  M::History1}));
}

TEST(CommandTable, KeysReadAsTheDesktopWritesThem) {
    const struct {
        KeyStroke stroke;
        const char* text;
    } cases[] = {
        {{KeyStroke::Ctrl, 'B'}, "Ctrl+B"},
        {{KeyStroke::Alt, KeyStroke::Left}, "Alt+Left"},
        {{KeyStroke::Ctrl, '+'}, "Ctrl++"},
        {{KeyStroke::Ctrl | KeyStroke::Shift, '='}, "Ctrl+Shift+="},
        {{KeyStroke::None, KeyStroke::F5}, "F5"},
        {{KeyStroke::None, KeyStroke::F11}, "F11"},
        {{KeyStroke::Ctrl | KeyStroke::Shift, 'F'}, "Ctrl+Shift+F"},
        {{KeyStroke::None, KeyStroke::Escape}, "Esc"},
    };
    // Modifiers come first, joined by plus signs, so Ctrl with the plus key reads Ctrl++, and
    // Escape is written Esc.
    for (const auto& c : cases) {
        EXPECT_EQ(KeyStrokeText(c.stroke), c.text);
    }
}

} // namespace
} // namespace vellumark::app
