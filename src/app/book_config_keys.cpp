/*
 * Builds, on first use, the list of every configuration key with its section, value kind and
 * whether it has an effect. The list holds four fixed keys, then the keys taken from the command
 * table, then fixed menu, logo, window and HTML keys.
 */
#include "app/book_config_keys.h"

#include "app/command_table.h"

namespace vellumark::app {
namespace {

std::vector<ConfigKey> MakeKeys() {
    using enum ValueKind;
    std::vector<ConfigKey> keys = {
        {"Security", "Printing", Flag},
        {"Security", "Password", Password},
        {"Security", "Select", Flag},
        {"Buttons", "Visible", Flag},
    };
    // Each kind of command key gets its own pass over Commands(), so keys are grouped by kind, not
    // by command. The order of the passes is the order of the list.
    const auto eachCommand = [&](auto&& add) {
        for (const auto& command : Commands()) {
            add(command);
        }
    };
    eachCommand([&](const CommandDeclaration& c) {
        // A command whose key name is empty has no such key and adds nothing.
        if (!ShownKey(c).empty()) {
            keys.push_back({"Buttons", ShownKey(c), Flag});
        }
    });
    eachCommand([&](const CommandDeclaration& c) {
        if (!FocusPictureKey(c).empty()) {
            // A command without a toolbar button still lists its picture and text keys, but
            // hasEffect is false for them.
            keys.push_back({"Buttons", FocusPictureKey(c), Picture, c.button.has_value()});
        }
    });
    eachCommand([&](const CommandDeclaration& c) {
        if (!NormalPictureKey(c).empty()) {
            keys.push_back({"Buttons", NormalPictureKey(c), Picture, c.button.has_value()});
        }
    });
    eachCommand([&](const CommandDeclaration& c) {
        if (!ButtonTextKey(c).empty()) {
            keys.push_back({"Buttons", ButtonTextKey(c), Text, c.button.has_value()});
        }
    });
    eachCommand([&](const CommandDeclaration& c) {
        // menuTextKey is a C string; one whose first character is '\0' names no menu caption key.
        if (*c.menuTextKey) {
            keys.push_back({"Menu", c.menuTextKey, Text});
        }
    });
    keys.insert(keys.end(), {
                                {"Menu", "Visible", Flag, false},
                                {"Logo", "Gif", Picture},
                                {"Window", "Width", Size},
                                {"Window", "Height", Size},
                                {"Window", "Sizeable", Flag},
                                {"Window", "Caption", Text},
                                {"HTML", "First", Text},
                                {"HTML", "Resume", Flag},
                            });
    return keys;
}

} // namespace

const std::vector<ConfigKey>& BookConfigKeys() {
    // A function-local static, so it is built once on the first call and the same vector is
    // returned afterwards.
    static const std::vector<ConfigKey> keys = MakeKeys();
    return keys;
}

} // namespace vellumark::app
