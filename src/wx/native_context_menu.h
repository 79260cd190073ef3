#pragma once

#include <functional>

class wxWebView;

namespace vellumark::wx {

// Right clicks (and the menu key) on the page view, taken from the engine's own signal just
// before it would open its menu: the engine's menu never opens and `onMenu` runs instead, from
// within the signal's handler. Unlike a script message channel this adds nothing
// to the pages and costs nothing per load.
class NativeContextMenu {
public:
    NativeContextMenu(wxWebView* view, std::function<void()> onMenu);
    ~NativeContextMenu();
    NativeContextMenu(const NativeContextMenu&) = delete;
    NativeContextMenu& operator=(const NativeContextMenu&) = delete;

    // The engine asked for its menu.
    void Requested();

private:
    void* nativeView_;          // WebKitWebView
    unsigned long handler_ = 0; // the signal connection
    std::function<void()> onMenu_;
};

} // namespace vellumark::wx
