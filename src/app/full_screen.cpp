/*
 * Keeps whether full screen is on and the toolbar visibility to restore when leaving it.
 */
#include "app/full_screen.h"

namespace vellumark::app {

void FullScreen::Toggle(ui::MainWindowView& window) {
    if (active_) {
        Leave(window);
        return;
    }
    // Recorded before hiding, so leaving restores whatever the toolbar was, including hidden by
    // the book.
    toolbarBefore_ = window.ToolbarVisible();
    active_ = true;
    window.SetToolbarVisible(false);
    window.SetFullScreen(true);
}

bool FullScreen::Leave(ui::MainWindowView& window) {
    if (!active_) {
        return false;
    }
    active_ = false;
    // Full screen is dropped before the toolbar comes back.
    window.SetFullScreen(false);
    window.SetToolbarVisible(toolbarBefore_);
    return true;
}

} // namespace vellumark::app
