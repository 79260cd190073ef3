// The keys of KESTRA.CFG as one list, which the book tool checks an author's configuration
// against: it must hold exactly the keys the viewer reads.

#include "app/book_config.h"
#include "app/book_config_keys.h"
#include "app/command_table.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace vellumark::app {
namespace {

std::string ChangedValue(ValueKind kind) {
    switch (kind) {
    case ValueKind::Flag:
        return "0"; // every switch is on by default
    case ValueKind::Size:
        return "800";
    case ValueKind::Text:
        return "Changed";
    case ValueKind::Picture:
        return "changed.gif";
    case ValueKind::Password:
        return "x";
    }
    return "";
}

// Every listed key changes what the viewer reads, except the few that books carry without
// effect; and keys of the right shape that are not listed change nothing.
TEST(BookConfigKeys, EveryListedKeyIsOneTheViewerReads) {
    testing::TempFolder folder;
    const auto read = [&](const std::string& text) {
        folder.Write("KESTRA.CFG", text);
        return ReadBookConfig(support::ProfileReader(folder / "KESTRA.CFG"), folder.path());
    };
    const BookConfig defaults = read("");
    for (const auto& key : BookConfigKeys()) {
        SCOPED_TRACE(key.section + "." + key.key);
        const BookConfig changed = read("[" + key.section + "]\n" + key.key + "=" + ChangedValue(key.kind));
        EXPECT_EQ(changed != defaults, key.hasEffect);
    }
    EXPECT_EQ(read("[Buttons]\nPrint=0\nZoomInText=Bigger\n[Menu]\nZoomInText=Bigger\nReloadText=Again\n"),
              defaults);
}

TEST(BookConfigKeys, EveryCommandTheConfigurationNamesHasItsKeysOnce) {
    std::set<std::string> known;
    for (const auto& key : BookConfigKeys()) {
        EXPECT_TRUE(known.insert(key.section + "." + key.key).second) << key.section << "." << key.key;
    }
    for (const auto& command : Commands()) {
        SCOPED_TRACE(command.id);
        if (command.button) {
            for (const auto& name : {ShownKey(command), FocusPictureKey(command), NormalPictureKey(command),
                                     ButtonTextKey(command)}) {
                EXPECT_TRUE(known.contains("Buttons." + name)) << name;
            }
        }
        if (*command.menuTextKey) {
            EXPECT_TRUE(known.contains(std::string("Menu.") + command.menuTextKey));
        }
    }
}

} // namespace
} // namespace vellumark::app
