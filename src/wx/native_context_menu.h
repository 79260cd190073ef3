#pragma once

#include <functional>

class wxWebView;

namespace vellumark::wx {

// Right clicks (and the menu key) on the page view that the engine would answer with its own
// menu, taken from its own signal: the engine's menu never opens and `onMenu` runs instead, from
// within the signal's handler. It costs nothing per load, unlike the toolkit's script message
// channel.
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
