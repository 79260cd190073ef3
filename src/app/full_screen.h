#pragma once

#include "ui/main_window_view.h"

namespace vellumark::app {

// Full screen: the page alone on the whole screen. Entering hides the toolbar; leaving gives the
// window back as it was, toolbar included (a book may have hidden it for good, and then it stays
// hidden). The window's size and place are the window system's to restore.
class FullScreen {
public:
    bool Active() const { return active_; }
    // F11 and the menu item: in when out, out when in.
    void Toggle(ui::MainWindowView& window);
    // Escape: leaves full screen, and does nothing otherwise. Returns whether it left.
    bool Leave(ui::MainWindowView& window);

private:
    bool active_ = false;
    bool toolbarBefore_ = true;
};

} // namespace vellumark::app
