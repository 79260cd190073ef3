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
class wxWindow;

namespace vellumark::wx {

// What the page view reports, with addresses already turned into local paths (file: URIs) or
// passed as they came (other schemes).
struct BrowserEvents {
    std::function<void(const std::string&)> beforeNavigate;
    std::function<void(const std::string&)> documentParsed;
    std::function<void(const std::string&)> navigateComplete;
    std::function<void(const std::string&)> navigateError;
    std::function<void()> contextMenu;
};

// The browser control on the toolkit's web view (WebKitGTK). Its own history serves Back and
// Forward; its own context menu is replaced by the viewer's.
class WebViewBrowser : public browser_control::BrowserControl {
public:
    WebViewBrowser(wxWindow* parent, HandlerGuard& guard);

    wxWebView* View() const { return view_; }
    void SetEvents(BrowserEvents events) { events_ = std::move(events); }

    void Navigate(const std::string& path) override;
    void GoBack() override;
    void GoForward() override;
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

    wxWebView* view_;
    HandlerGuard& guard_;
    BrowserEvents events_;
    std::unique_ptr<PageReportChannel> reports_;
    std::unique_ptr<NativeContextMenu> contextMenu_;
    browser_control::ShownDocuments shown_;
    bool selectionEnabled_ = true;
};

} // namespace vellumark::wx
