#pragma once

#include "browser_control/browser_control.h"
#include "browser_control/shown_documents.h"
#include "handler_guard.h"
#include "native_context_menu.h"
#include "page_report_channel.h"

#include <functional>
#include <memory>
#include <string>

class wxWebView;
struct _WebKitWebView;
using WebKitWebView = _WebKitWebView;
class wxWebViewEvent;
struct _GdkEventScroll;
using GdkEventScroll = _GdkEventScroll;
class wxWindow;

namespace vellumark::wx {

// What the reader asks of the page with the mouse alone (the side buttons, Ctrl with the wheel);
// the main window runs each as the menu command of the same name.
enum class PageGesture { Back, Forward, ZoomIn, ZoomOut };

// What the page view reports, with addresses already turned into local paths (file: URIs) or
// passed as they came (other schemes).
struct BrowserEvents {
    std::function<void(const std::string&)> beforeNavigate;
    std::function<void(const std::string&)> documentParsed;
    std::function<void(const std::string&)> navigateComplete;
    std::function<void(const std::string&)> navigateError;
    std::function<void()> contextMenu;
    std::function<void(PageGesture)> gesture;
};

// The browser control on the toolkit's web view (WebKitGTK). Its own history serves Back and
// Forward; its own context menu is replaced by the viewer's.
class WebViewBrowser : public browser_control::BrowserControl {
public:
    WebViewBrowser(wxWindow* parent, HandlerGuard& guard);

    wxWebView* View() const { return view_; }
    // Gives the page itself the keyboard (the toolkit's own focus stops at the frame around it).
    void TakeKeyboard();
    void SetEvents(BrowserEvents events) { events_ = std::move(events); }

    void Navigate(const std::string& path) override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void SetZoom(int percent) override;
    void ShowPhraseOnNextPage(const std::string& phrase) override;
    std::optional<std::string> Print(const std::string& outputFolder) override;
    void SelectAll() override;
    void CopyToClipboard() override;
    void StopSound() override;
    void SetTextSelectionEnabled(bool enabled) override;

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnNavigated(wxWebViewEvent& event);
    void OnPageReport(PageReport report, const std::string& uri);
    void OnLoaded(wxWebViewEvent& event);
    void OpenContextMenu();
    void OnError(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    void ApplyUserScripts();
    static std::string AddressOf(const wxWebViewEvent& event);
    static std::string AddressOf(const std::string& uri);
    WebKitWebView* NativeView() const;
    void ListenToMouseGestures();
    void PutShortcutKeysFirst();
    void ReportGesture(PageGesture gesture);
    void OnZoomScroll(const GdkEventScroll* event);

    wxWebView* view_;
    HandlerGuard& guard_;
    BrowserEvents events_;
    std::unique_ptr<PageReportChannel> reports_;
    std::unique_ptr<NativeContextMenu> contextMenu_;
    browser_control::ShownDocuments shown_;
    bool selectionEnabled_ = true;
    // A reload asks for the address already shown, which would pass for a jump inside the shown
    // document; the page must go through the hooks again all the same.
    bool reloading_ = false;
    // Wheel turns with Ctrl held, summed until they make one whole step (a touchpad sends many
    // small ones).
    double zoomScroll_ = 0;
    // The page navigated to last, and the phrase to show once that page has loaded (empty: none).
    // Another page's load finishing first (a slow page left for this one) leaves it waiting.
    std::string lastNavigated_;
    std::string phrasePage_;
    std::string phraseToShow_;
};

} // namespace vellumark::wx
