#pragma once

#include "browser_control/browser_control.h"
#include "browser_control/browser_events.h"
#include "browser_control/desktop_launch_gate.h"
#include "browser_control/navigation_rules.h"
#include "handler_guard.h"
#include "native_context_menu.h"
#include "page_report_channel.h"

#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxWebView;
struct _WebKitWebView;
using WebKitWebView = _WebKitWebView;
class wxWebViewEvent;
struct _GdkEventScroll;
using GdkEventScroll = _GdkEventScroll;
struct _GtkClipboard;
using GtkClipboard = _GtkClipboard;
class wxWindow;

namespace vellumark::wx {

// What the reader asks of the page with the mouse alone (the side buttons, Ctrl with the wheel);
// the main window runs each as the menu command of the same name.
enum class PageGesture { Back, Forward, ZoomIn, ZoomOut };

// What the reader does to the page view that the window around it answers (the page's own
// events go to the logic, through browser_control::BrowserEvents). Each runs from the toolkit's
// loop, after the engine's handling of the click or turn has returned.
class PageInput {
public:
    virtual ~PageInput() = default;
    // A right click in the page: the viewer's own menu opens in place of the engine's.
    virtual void ContextMenuRequested() = 0;
    virtual void GestureMade(PageGesture gesture) = 0;
    // "/" in the page, outside a text field: find in the page.
    virtual void FindKeyPressed() = 0;
};

// The browser control on the toolkit's web view (WebKitGTK). Its own history serves Back and
// Forward; its own context menu is replaced by the viewer's.
class WebViewBrowser : public browser_control::BrowserControl {
public:
    WebViewBrowser(wxWindow* parent, HandlerGuard& guard);
    ~WebViewBrowser() override;
    WebViewBrowser(const WebViewBrowser&) = delete;
    WebViewBrowser& operator=(const WebViewBrowser&) = delete;

    wxWebView* View() const { return view_; }
    // Gives the page itself the keyboard (the toolkit's own focus stops at the frame around it).
    void TakeKeyboard();
    // From now on the page's events reach `events` and the reader's clicks and turns `input`.
    void Attach(browser_control::BrowserEvents& events, PageInput& input) {
        events_ = &events;
        input_ = &input;
    }

    void Navigate(const std::string& path) override;
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    std::string ShownTitle() const override;
    void Reload() override;
    void SetZoom(int percent) override;
    void ShowPhraseOnNextPage(const std::string& phrase) override;
    void ScrollNextPageTo(long top) override;
    std::optional<std::string> Print(const std::string& outputFolder) override;
    void FindInPage(const std::string& text) override;
    void FindAgainInPage(bool backwards) override;
    void EndFindInPage() override;
    void SelectAll() override;
    void CopyToClipboard() override;
    void StopSound() override;
    void SetTextSelectionEnabled(bool enabled) override;
    void SetReadDeadline(std::chrono::milliseconds fromNow) override;

private:
    void OnNavigating(wxWebViewEvent& event);
    // The next document that names no encoding of its own is read in `encoding`.
    void ReadNextPageIn(const std::string& encoding);
    void OnNavigated(wxWebViewEvent& event);
    void OnPageReport(PageReport report, const std::string& uri, long scrollTop);
    // The history entry Back (true) or Forward would go to, when it is a page of the reader's.
    bool HasHistoryPage(bool back) const;
    void ListenToHistory();
    void OnLoaded(wxWebViewEvent& event);
    void OpenContextMenu();
    void OnError(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    void ApplyUserScripts();
    // With selection switched off, the page's text never stays in the desktop's selections.
    void GuardDesktopSelections();
    static void DropPageSelection(GtkClipboard* clipboard);
    // Runs `report` with the local path of `uri` once events are attached; addresses that are not
    // files go no further.
    void ReportFileEvent(const std::string& uri, const std::function<void(const std::string&)>& report);
    WebKitWebView* NativeView() const;
    void ListenToMouseGestures();
    void ListenToFailedLoads();
    void ReportFailedLoad(const std::string& uri);
    void KeepNoPagesInMemory();
    void PutShortcutKeysFirst();
    void ReportGesture(PageGesture gesture);
    void OnZoomScroll(const GdkEventScroll* event);
    void WatchReaderActs();
    // Hands `uri` (an address for the desktop) to the desktop's handler when the gate allows it.
    void HandToDesktop(const wxString& uri);
    void ListenToFindAnswers();
    void FindAnswered(std::size_t matches);

    wxWebView* view_;
    HandlerGuard& guard_;
    // Runs on the toolkit's loop, so a page whose script never returns cannot hold it up.
    wxTimer readDeadline_;
    browser_control::BrowserEvents* events_ = nullptr;
    PageInput* input_ = nullptr;
    std::unique_ptr<PageReportChannel> reports_;
    std::unique_ptr<NativeContextMenu> contextMenu_;
    // Which navigations reach the page hooks; fed with every event of the view.
    browser_control::NavigationRules navigation_;
    // Which addresses for the desktop are handed on: fed with the reader's presses and the
    // engine's decisions (an emission hook, so it learns of each before the toolkit announces it).
    browser_control::DesktopLaunchGate desktopGate_;
    unsigned long decisionHook_ = 0;
    bool selectionEnabled_ = true;
    // The desktop selections watched, with their signal connections (they outlive the view).
    std::vector<std::pair<GtkClipboard*, unsigned long>> guardedSelections_;
    // The engine's own default encoding, which every page but a text page is read in.
    std::string engineEncoding_;
    // Wheel turns with Ctrl held, summed until they make one whole step (a touchpad sends many
    // small ones).
    double zoomScroll_ = 0;
    // The page navigated to last, and the phrase to show once that page has loaded (empty: none).
    // Another page's load finishing first (a slow page left for this one) leaves it waiting.
    std::string lastNavigated_;
    std::string phrasePage_;
    std::string phraseToShow_;
    // The page navigated to last, and how far down to scroll it once it has loaded (0: not).
    std::string scrollPage_;
    long scrollTop_ = 0;
};

} // namespace vellumark::wx
