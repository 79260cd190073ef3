#include "native_context_menu.h"

#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace vellumark::wx {
namespace {

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    static_cast<NativeContextMenu*>(data)->Requested();
    // Handled: the engine opens no menu of its own.
    return TRUE;
}

} // namespace

NativeContextMenu::NativeContextMenu(wxWebView* view, std::function<void()> onMenu)
    : nativeView_(view->GetNativeBackend()), onMenu_(std::move(onMenu)) {
    // The toolkit stops the signal before later handlers when its own menu is switched off, so it
    // stays switched on and this handler, connected after the toolkit's, answers instead.
    view->EnableContextMenu(true);
    // The view may go before this object (at shutdown the window is destroyed first): a
    // reference of our own keeps it alive until the handler is disconnected.
    g_object_ref(nativeView_);
    handler_ = g_signal_connect(nativeView_, "context-menu", G_CALLBACK(OnContextMenu), this);
}

NativeContextMenu::~NativeContextMenu() {
    g_signal_handler_disconnect(nativeView_, handler_);
    g_object_unref(nativeView_);
}

void NativeContextMenu::Requested() {
    if (onMenu_) {
        onMenu_();
    }
}

} // namespace vellumark::wx
