#include "browser_control/desktop_launch_gate.h"

#include <gtest/gtest.h>

namespace vellumark::browser_control {
namespace {

// A page's script never starts the desktop's handlers on its own; a reader's click starts one.
TEST(DesktopLaunchGate, OneHandOverForEachActOfTheReader) {
    DesktopLaunchGate gate;
    const std::string mail = "mailto:reader@example.org";

    // A script's frames and navigations, no gesture and no act of the reader: refused, every time.
    for (int frame = 0; frame < 300; ++frame) {
        gate.EngineDeciding(mail, false);
        EXPECT_FALSE(gate.MayHandOver(mail));
    }
    // The engine counts a navigation as a gesture, but the reader did nothing in the page.
    gate.EngineDeciding(mail, true);
    EXPECT_FALSE(gate.MayHandOver(mail));

    // The reader clicks a mail link: that one goes.
    gate.ReaderActed();
    gate.EngineDeciding(mail, true);
    EXPECT_TRUE(gate.MayHandOver(mail));
    // The same click's script adds more: refused until the reader acts again.
    gate.EngineDeciding("tel:+441234567", true);
    EXPECT_FALSE(gate.MayHandOver("tel:+441234567"));

    // An act of the reader followed by a navigation the engine does not count as theirs.
    gate.ReaderActed();
    gate.EngineDeciding(mail, false);
    EXPECT_FALSE(gate.MayHandOver(mail));
    // The act still counts for the next real gesture.
    gate.EngineDeciding(mail, true);
    EXPECT_TRUE(gate.MayHandOver(mail));

    // A gesture for another address than the one announced (an announcement the engine never
    // decided on) is no gesture for it.
    gate.ReaderActed();
    gate.EngineDeciding("mailto:a@example.org", true);
    EXPECT_FALSE(gate.MayHandOver("mailto:b@example.org"));
}

} // namespace
} // namespace vellumark::browser_control
