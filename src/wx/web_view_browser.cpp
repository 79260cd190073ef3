#include "web_view_browser.h"

#include "browser_control/file_uri.h"
#include "browser_control/history_target.h"
#include "browser_control/link_destination.h"
#include "browser_control/text_page_encoding.h"
#include "startup_timing.h"
#include "text_convert.h"

#include <webkit2/webkit2.h>
#include <wx/accel.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/window.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace vellumark::wx {
namespace {

// Pages of a book that forbids selection get this at the start of every document, in every frame:
// the reader selects, drags out or copies nothing, by mouse, keyboard or script-free menus. Every
// selection the reader starts asks "selectstart" first, which is refused; the engine's own find
// still selects its match, to scroll to it and mark it. (A style that makes all text unselectable
// stopped the find too, and never reached the text inside form fields.) A selection that exists
// grows without asking: by Shift with a key that moves the caret, or Shift with a click, which are
// refused too. Form fields select their text without asking (a key with Shift, say), so a
// selection there is undone at once. What the find selected never reaches the desktop's
// selections either (see GuardDesktopSelections).
constexpr const char* kNoSelectionScript = R"JS(
(function () {
  ['copy', 'cut', 'selectstart', 'dragstart'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); e.stopPropagation(); }, true);
  });
  var moves = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown',
               'Left', 'Right', 'Up', 'Down'];
  document.addEventListener('keydown', function (e) {
    if (e.shiftKey && moves.indexOf(e.key) >= 0) { e.preventDefault(); e.stopPropagation(); }
  }, true);
  document.addEventListener('mousedown', function (e) {
    if (e.shiftKey) { e.preventDefault(); e.stopPropagation(); }
  }, true);
  function collapse(field) {
    try {
      if (field && typeof field.selectionEnd === 'number' && field.selectionStart !== field.selectionEnd) {
        field.setSelectionRange(field.selectionEnd, field.selectionEnd);
      }
    } catch (e) { /* a field without a text selection */ }
  }
  document.addEventListener('select', function (e) { collapse(e.target); }, true);
  document.addEventListener('selectionchange', function () { collapse(document.activeElement); });
  if (window.getSelection) { window.getSelection().removeAllRanges(); }
})();
)JS";

// How long a selection made in a page of a book that forbids selection stays in the desktop's
// selections at most (a find's match is dropped as soon as the find is reported).
constexpr guint kSelectionDropDelayMs = 500;

// Pauses every sound and video of the page and of the frames the page may reach.
constexpr const char* kStopSoundScript = R"JS(
(function () {
  function stop(w) {
    try {
      w.document.querySelectorAll('audio, video').forEach(function (m) { m.pause(); });
      for (var i = 0; i < w.frames.length; i++) { stop(w.frames[i]); }
    } catch (e) { /* a frame from another origin keeps its sound */ }
  }
  stop(window);
})();
)JS";

// Puts the caret at the start of the page's main text (its first <main>, <article> or element with
// role="main"), so that the engine's find, which starts from the caret, shows the first match in
// the text the reader came for rather than one in a navigation bar or a sidebar before it.
constexpr const char* kCaretAtMainTextScript = R"JS(
(function () {
  var main = document.querySelector('main, article, [role="main"]');
  var selection = window.getSelection ? window.getSelection() : null;
  if (!main || !selection) { return; }
  var start = document.createRange();
  start.setStart(main, 0);
  start.collapse(true);
  selection.removeAllRanges();
  selection.addRange(start);
})();
)JS";

// Puts the caret at the start of the page, so that a new text in the find bar is found from the top
// and its first match is the "1" the bar shows, wherever an earlier find or the reader left the
// caret (a book that forbids selection drops the engine's match, which moves where it goes on from).
constexpr const char* kCaretAtPageStartScript = R"JS(
(function () {
  var selection = window.getSelection ? window.getSelection() : null;
  if (!selection || !document.body) { return; }
  var start = document.createRange();
  start.setStart(document.body, 0);
  start.collapse(true);
  selection.removeAllRanges();
  selection.addRange(start);
})();
)JS";

// The mouse's side buttons, as X numbers them (after the wheel's four).
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    // Relative names are meant against the current directory at the moment of the call.
    return (std::filesystem::current_path() / path).string();
}

} // namespace

WebViewBrowser::WebViewBrowser(wxWindow* parent, HandlerGuard& guard) : guard_(guard) {
    view_ = wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                           wxWebViewBackendWebKit);
    if (view_ == nullptr) {
        throw std::runtime_error("The page view (WebKitGTK) could not be created.");
    }
    view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &WebViewBrowser::OnNavigating, this);
    view_->Bind(wxEVT_WEBVIEW_NAVIGATED, &WebViewBrowser::OnNavigated, this);
    view_->Bind(wxEVT_WEBVIEW_LOADED, &WebViewBrowser::OnLoaded, this);
    view_->Bind(wxEVT_WEBVIEW_ERROR, &WebViewBrowser::OnError, this);
    view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &WebViewBrowser::OnNewWindow, this);
    readDeadline_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (events_ != nullptr) {
            guard_.Run([this] { events_->ReadDeadlinePassed(); });
        }
    });
    // The viewer's own menu opens in place of WebKit's. The report channel's script tells of right
    // clicks in a document (and keeps WebKit's menu shut); WebKit's own request for its menu
    // covers a document the script has not reached.
    contextMenu_ = std::make_unique<NativeContextMenu>(view_, [this] { OpenContextMenu(); });
    reports_ = std::make_unique<PageReportChannel>(
        view_, [this](PageReport report, const std::string& uri, long scrollTop) {
            OnPageReport(report, uri, scrollTop);
        });
    const gchar* engineEncoding =
        webkit_settings_get_default_charset(webkit_web_view_get_settings(NativeView()));
    engineEncoding_ = engineEncoding != nullptr ? engineEncoding : "iso-8859-1";
    ApplyUserScripts();
    ListenToMouseGestures();
    ListenToFailedLoads();
    PutShortcutKeysFirst();
    KeepNoPagesInMemory();
    WatchReaderActs();
    ListenToHistory();
    ListenToFindAnswers();
}

void WebViewBrowser::ListenToHistory() {
    // Told from the toolkit's loop, once the engine is done changing the list.
    g_signal_connect(
        webkit_web_view_get_back_forward_list(NativeView()), "changed",
        G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self) {
            auto* browser = static_cast<WebViewBrowser*>(self);
            browser->view_->CallAfter([browser] {
                if (browser->events_ != nullptr) {
                    browser->guard_.Run([browser] { browser->events_->HistoryChanged(); });
                }
            });
        }),
        this);
}

namespace {

// Matches are counted up to this many; a page holding more says so.
constexpr guint kMostMatchesCounted = 9999;

} // namespace

void WebViewBrowser::ListenToFindAnswers() {
    WebKitFindController* find = webkit_web_view_get_find_controller(NativeView());
    g_signal_connect(find, "found-text", G_CALLBACK(+[](WebKitFindController*, guint matches, gpointer self) {
                         static_cast<WebViewBrowser*>(self)->FindAnswered(matches);
                     }),
                     this);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer self) {
                         static_cast<WebViewBrowser*>(self)->FindAnswered(0);
                     }),
                     this);
}

void WebViewBrowser::FindAnswered(std::size_t matches) {
    if (events_ != nullptr) {
        guard_.Run([&] { events_->FoundInPage(matches); });
    }
}

void WebViewBrowser::FindInPage(const std::string& text) {
    WebKitFindController* find = webkit_web_view_get_find_controller(NativeView());
    webkit_find_controller_search_finish(find);
    if (text.empty()) {
        return;
    }
    // The script runs before the find: both go to the page in order.
    view_->RunScriptAsync(kCaretAtPageStartScript);
    webkit_find_controller_search(find, text.c_str(),
                                  WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
                                  kMostMatchesCounted);
}

void WebViewBrowser::FindAgainInPage(bool backwards) {
    WebKitFindController* find = webkit_web_view_get_find_controller(NativeView());
    if (backwards) {
        webkit_find_controller_search_previous(find);
    } else {
        webkit_find_controller_search_next(find);
    }
}

void WebViewBrowser::EndFindInPage() {
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(NativeView()));
}

WebViewBrowser::~WebViewBrowser() {
    for (const auto& [clipboard, connection] : guardedSelections_) {
        g_signal_handler_disconnect(clipboard, connection);
    }
    if (decisionHook_ != 0) {
        g_signal_remove_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), decisionHook_);
    }
}

void WebViewBrowser::KeepNoPagesInMemory() {
    // A page of the book is readable on disk only while the page hooks hold it so; Back and
    // Forward must read it afresh through them (a password asked again, a refused page refused),
    // never show what an earlier visit left in WebKit's back/forward cache or its memory cache.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(NativeView()), FALSE);
    webkit_web_context_set_cache_model(webkit_web_view_get_context(NativeView()),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

namespace {

// The toolkit's code for a key the window's shortcuts may use; 0 for others.
int ShortcutKeyCode(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Left:
        return WXK_LEFT;
    case GDK_KEY_Right:
        return WXK_RIGHT;
    case GDK_KEY_F3:
        return WXK_F3;
    case GDK_KEY_F5:
        return WXK_F5;
    case GDK_KEY_F11:
        return WXK_F11;
    case GDK_KEY_Escape:
        return WXK_ESCAPE;
    case GDK_KEY_KP_Add:
        return WXK_NUMPAD_ADD;
    case GDK_KEY_KP_Subtract:
        return WXK_NUMPAD_SUBTRACT;
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
        return WXK_NUMPAD0;
    default:
        break;
    }
    const guint upper = gdk_keyval_to_upper(keyval);
    return upper > 0x20 && upper < 0x7f ? static_cast<int>(upper) : 0;
}

} // namespace

void WebViewBrowser::PutShortcutKeysFirst() {
    // The engine hands a key to the window only when the page has not used it, and a page uses
    // some of the window's shortcuts (Alt with an arrow, F5) for itself or not at all depending
    // on where its caret is; some pages take Escape and F11 for their own menus and searches, which
    // would hold the reader in full screen. The window's shortcut keys go to the window first,
    // always (Escape is one only in full screen, so elsewhere the page still has it).
    g_signal_connect(NativeView(), "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) -> gboolean {
                         auto* view = static_cast<WebViewBrowser*>(self)->view_;
                         wxWindow* window = wxGetTopLevelParent(view);
                         const int code = ShortcutKeyCode(key->keyval);
                         if (window == nullptr || window->GetAcceleratorTable() == nullptr || code == 0) {
                             return FALSE;
                         }
                         wxKeyEvent event(wxEVT_KEY_DOWN);
                         event.m_keyCode = code;
                         event.SetControlDown((key->state & GDK_CONTROL_MASK) != 0);
                         event.SetShiftDown((key->state & GDK_SHIFT_MASK) != 0);
                         event.SetAltDown((key->state & GDK_MOD1_MASK) != 0);
                         const int command = window->GetAcceleratorTable()->GetCommand(event);
                         if (command == -1) {
                             return FALSE;
                         }
                         window->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, command));
                         return TRUE;
                     }),
                     this);
}

void WebViewBrowser::ListenToMouseGestures() {
    // The engine would take these itself (or ignore them) before the toolkit saw them; handlers
    // connected here run ahead of the engine's own.
    g_signal_connect(NativeView(), "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                         if (event->type != GDK_BUTTON_PRESS ||
                             (event->button != kBackButton && event->button != kForwardButton)) {
                             return FALSE;
                         }
                         static_cast<WebViewBrowser*>(self)->ReportGesture(
                             event->button == kBackButton ? PageGesture::Back : PageGesture::Forward);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(NativeView(), "scroll-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, gpointer self) -> gboolean {
                         if ((event->state & GDK_CONTROL_MASK) == 0) {
                             return FALSE;
                         }
                         static_cast<WebViewBrowser*>(self)->OnZoomScroll(event);
                         return TRUE;
                     }),
                     this);
}

void WebViewBrowser::ListenToFailedLoads() {
    // Every file a document asks for is a resource of the view; its failure is told, unless the
    // view called the load off itself. The main document's own failure is the load's error.
    g_signal_connect(
        NativeView(), "resource-load-started",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer self) {
            g_signal_connect(
                resource, "failed",
                G_CALLBACK(+[](WebKitWebResource* failed, GError* error, gpointer browser) {
                    auto* me = static_cast<WebViewBrowser*>(browser);
                    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                        failed == webkit_web_view_get_main_resource(me->NativeView())) {
                        return;
                    }
                    me->ReportFailedLoad(webkit_web_resource_get_uri(failed));
                }),
                self);
        }),
        this);
}

void WebViewBrowser::ReportFailedLoad(const std::string& uri) {
    // Told from the toolkit's own loop, not from inside the engine's loading: the logic may load
    // the page again.
    view_->CallAfter([this, uri] {
        ReportFileEvent(uri, [this](const std::string& path) { events_->FileLoadFailed(path); });
    });
}

void WebViewBrowser::OnZoomScroll(const GdkEventScroll* event) {
    double delta = 0;
    if (event->direction == GDK_SCROLL_UP) {
        delta = -1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        delta = 1;
    } else if (event->direction == GDK_SCROLL_SMOOTH) {
        delta = event->delta_y;
    }
    zoomScroll_ += delta;
    if (zoomScroll_ <= -1 || zoomScroll_ >= 1) {
        // Away from the reader (up) makes the page larger.
        ReportGesture(zoomScroll_ < 0 ? PageGesture::ZoomIn : PageGesture::ZoomOut);
        zoomScroll_ = 0;
    }
}

void WebViewBrowser::SetZoom(int percent) {
    view_->SetZoomFactor(static_cast<float>(percent) / 100.0f);
}

void WebViewBrowser::TakeKeyboard() {
    gtk_widget_grab_focus(GTK_WIDGET(NativeView()));
}

void WebViewBrowser::ReportGesture(PageGesture gesture) {
    // Run from the toolkit's own loop, not from inside the engine's event handling.
    view_->CallAfter([this, gesture] {
        if (input_ != nullptr) {
            input_->GestureMade(gesture);
        }
    });
}

void WebViewBrowser::ReportFileEvent(const std::string& uri,
                                     const std::function<void(const std::string&)>& report) {
    const auto path = browser_control::NavigationRules::PageAddress(uri);
    if (events_ == nullptr || !path) {
        return;
    }
    guard_.Run([&] { report(*path); });
}

void WebViewBrowser::OnNavigating(wxWebViewEvent& event) {
    // An address the view cannot load (a name escaped in its Windows bytes) goes to the name as the
    // book's own system read it; that load comes back here like any other.
    if (const auto respelled = browser_control::WindowsSpelledFileUri(FromWx(event.GetURL()))) {
        event.Veto();
        view_->LoadURL(ToWx(*respelled));
        return;
    }
    const auto decision = navigation_.Navigating(FromWx(view_->GetCurrentURL()), FromWx(event.GetURL()));
    switch (decision.action) {
    case browser_control::NavigationAction::OpenOnDesktop:
        // A mail address, a telephone number and the like: the page stays, and the address may go
        // to the desktop's program for its scheme.
        event.Veto();
        HandToDesktop(event.GetURL());
        break;
    case browser_control::NavigationAction::PassPageHooks: {
        bool goOn = true;
        if (events_ != nullptr) {
            guard_.Run([&] { goOn = events_->BeforeNavigate(decision.path); });
        }
        if (!goOn) {
            // A missing page of the book, which the reader has been told of: the page shown stays,
            // and the history gains no entry.
            event.Veto();
            break;
        }
        // Once the hooks have put the page's displayable text in place: that is what is read.
        ReadNextPageIn(browser_control::TextPageEncoding(decision.path).value_or(engineEncoding_));
        break;
    }
    case browser_control::NavigationAction::Scroll:
    case browser_control::NavigationAction::Load:
        break;
    }
}

void WebViewBrowser::ReadNextPageIn(const std::string& encoding) {
    // The engine reads a document that names no encoding in its default one, taken when the
    // document's first bytes arrive, after this navigation's go-ahead.
    WebKitSettings* settings = webkit_web_view_get_settings(NativeView());
    const gchar* current = webkit_settings_get_default_charset(settings);
    if (current == nullptr || encoding != current) {
        webkit_settings_set_default_charset(settings, encoding.c_str());
    }
}

void WebViewBrowser::OnNavigated(wxWebViewEvent& event) {
    navigation_.MainDocumentCommitted();
    ReportFileEvent(FromWx(event.GetURL()),
                    [this](const std::string& path) { events_->DocumentCommitted(path); });
    event.Skip();
}

void WebViewBrowser::OnPageReport(PageReport report, const std::string& uri, long scrollTop) {
    if (report == PageReport::ContextMenu) {
        OpenContextMenu();
        return;
    }
    if (report == PageReport::Scrolled) {
        ReportFileEvent(
            uri, [this, scrollTop](const std::string& path) { events_->PageScrolled(path, scrollTop); });
        return;
    }
    if (report == PageReport::FindKey) {
        view_->CallAfter([this] {
            if (input_ != nullptr) {
                input_->FindKeyPressed();
            }
        });
        return;
    }
    if (report == PageReport::Gone) {
        navigation_.DocumentGone(uri);
        return;
    }
    navigation_.DocumentShown(uri);
    ReportFileEvent(uri, [this](const std::string& path) { events_->DocumentParsed(path); });
}

void WebViewBrowser::OpenContextMenu() {
    // The menu runs a loop of its own: it opens once WebKit's handling of the click has returned.
    view_->CallAfter([this] {
        if (input_ != nullptr) {
            input_->ContextMenuRequested();
        }
    });
}

void WebViewBrowser::OnLoaded(wxWebViewEvent& event) {
    navigation_.LoadEnded();
    const std::string uri = FromWx(event.GetURL());
    const auto path = browser_control::NavigationRules::PageAddress(uri);
    if (!phraseToShow_.empty() && path == phrasePage_) {
        // The engine's own find scrolls to the first match and marks every one. It answers on
        // its own time; nothing waits for it (the toolkit's find would spin a nested loop).
        view_->RunScriptAsync(kCaretAtMainTextScript);
        WebKitFindController* find = webkit_web_view_get_find_controller(NativeView());
        webkit_find_controller_search(find, std::exchange(phraseToShow_, {}).c_str(),
                                      WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
                                      G_MAXUINT);
    }
    if (scrollTop_ > 0 && path == scrollPage_) {
        // The page reopens where its reader left it.
        view_->RunScriptAsync(wxString::Format("window.scrollTo(0, %ld);", std::exchange(scrollTop_, 0)));
    }
    if (path) {
        // The view's own blank start page does not count as the book's first page.
        StartupTiming::Mark("page loaded");
    }
    ReportFileEvent(uri, [this](const std::string& loaded) { events_->LoadFinished(loaded); });
}

void WebViewBrowser::OnError(wxWebViewEvent& event) {
    navigation_.LoadEnded();
    phraseToShow_.clear();
    scrollTop_ = 0;
    ReportFileEvent(FromWx(event.GetURL()), [this](const std::string& path) { events_->LoadFailed(path); });
}

void WebViewBrowser::OnNewWindow(wxWebViewEvent& event) {
    // The web and the view's own pages open in the page area; a page of the book opens there
    // when the logic says so. Either way the full address goes, so a place in the page it names
    // is kept, and it passes the navigation hooks like any other.
    const std::string target = FromWx(event.GetURL());
    if (browser_control::DestinationOf(target) == browser_control::LinkDestination::Desktop) {
        HandToDesktop(event.GetURL());
        return;
    }
    const auto path = browser_control::NavigationRules::NewWindowPage(target);
    bool showHere = !path;
    if (path && events_ != nullptr) {
        guard_.Run([&] { showHere = events_->NewWindowRequested(*path); });
    }
    if (!showHere) {
        return;
    }
    // Told apart now, while the view still shows the page that holds the link.
    navigation_.NewWindowLoadStarting(FromWx(view_->GetCurrentURL()), target);
    view_->LoadURL(event.GetURL());
}

void WebViewBrowser::HandToDesktop(const wxString& uri) {
    if (!desktopGate_.MayHandOver(FromWx(uri))) {
        return; // not the reader's doing: a page starts no program on its own
    }
    // The address goes to the desktop's program for its scheme as one argument (its scheme is
    // checked, so it cannot pass for an option).
    wxLogNull quiet; // a desktop without such a program simply opens nothing
    wxLaunchDefaultBrowser(uri);
}

namespace {

// Runs before any handler of the engine's "decide-policy" signal, the toolkit's included, so the
// gate knows whether a navigation follows the reader's gesture by the time it is announced.
gboolean OnDecidePolicy(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* gate = static_cast<browser_control::DesktopLaunchGate*>(data);
    if (count < 3 || !WEBKIT_IS_NAVIGATION_POLICY_DECISION(g_value_get_object(&values[1]))) {
        return TRUE;
    }
    auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&values[1]));
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = action != nullptr ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    gate->EngineDeciding(uri != nullptr ? uri : "",
                         action != nullptr && webkit_navigation_action_is_user_gesture(action));
    return TRUE; // stay hooked
}

} // namespace

void WebViewBrowser::WatchReaderActs() {
    // Connected ahead of the engine's own handlers; the press goes on to the page.
    const auto acted = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<WebViewBrowser*>(self)->desktopGate_.ReaderActed();
        return FALSE;
    };
    g_signal_connect(NativeView(), "button-press-event", G_CALLBACK(acted), this);
    g_signal_connect(NativeView(), "key-press-event", G_CALLBACK(acted), this);
    // The hook hears the decisions of every web view; only this view's feed this gate.
    const guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    decisionHook_ = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint* hint, guint count, const GValue* values, gpointer self) -> gboolean {
            auto* browser = static_cast<WebViewBrowser*>(self);
            if (count >= 1 &&
                g_value_get_object(&values[0]) == static_cast<gpointer>(browser->NativeView())) {
                return OnDecidePolicy(hint, count, values, &browser->desktopGate_);
            }
            return TRUE;
        },
        this, nullptr);
}

void WebViewBrowser::Navigate(const std::string& path) {
    lastNavigated_ = AbsolutePath(path);
    phraseToShow_.clear();
    scrollTop_ = 0;
    view_->LoadURL(ToWx(browser_control::FileUriFromPath(lastNavigated_)));
}

WebKitWebView* WebViewBrowser::NativeView() const {
    return static_cast<WebKitWebView*>(view_->GetNativeBackend());
}

bool WebViewBrowser::HasHistoryPage(bool back) const {
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(NativeView());
    WebKitBackForwardListItem* target = back ? webkit_back_forward_list_get_back_item(history)
                                             : webkit_back_forward_list_get_forward_item(history);
    return target != nullptr && browser_control::IsHistoryPage(webkit_back_forward_list_item_get_uri(target));
}

void WebViewBrowser::GoBack() {
    if (HasHistoryPage(true)) {
        view_->GoBack();
    }
}

void WebViewBrowser::GoForward() {
    if (HasHistoryPage(false)) {
        view_->GoForward();
    }
}

bool WebViewBrowser::CanGoBack() const {
    return HasHistoryPage(true);
}

bool WebViewBrowser::CanGoForward() const {
    return HasHistoryPage(false);
}

std::string WebViewBrowser::ShownTitle() const {
    return FromWx(view_->GetCurrentTitle());
}

void WebViewBrowser::Reload() {
    if (view_->GetCurrentURL().empty()) {
        return;
    }
    navigation_.ReloadStarting();
    view_->Reload();
}

void WebViewBrowser::ScrollNextPageTo(long top) {
    scrollPage_ = lastNavigated_;
    scrollTop_ = top;
}

void WebViewBrowser::ShowPhraseOnNextPage(const std::string& phrase) {
    phrasePage_ = lastNavigated_;
    phraseToShow_ = phrase;
}

std::optional<std::string> WebViewBrowser::Print(const std::string& outputFolder) {
    // Print to File would otherwise propose the current directory, the private folder that is
    // deleted at exit.
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, outputFolder.c_str());
    WebKitPrintOperation* operation = webkit_print_operation_new(NativeView());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(NativeView()));
    const auto answer = webkit_print_operation_run_dialog(
        operation, gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
    std::optional<std::string> printedFile;
    if (answer == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // Only the file printer puts an output address into the settings.
        const char* output = gtk_print_settings_get(webkit_print_operation_get_print_settings(operation),
                                                    GTK_PRINT_SETTINGS_OUTPUT_URI);
        if (output != nullptr) {
            printedFile = browser_control::PathFromFileUri(output);
        }
    }
    // WebKit keeps the operation alive until the printing it started has finished.
    g_object_unref(operation);
    return printedFile;
}

void WebViewBrowser::SelectAll() {
    view_->SelectAll();
}

void WebViewBrowser::CopyToClipboard() {
    view_->Copy();
}

void WebViewBrowser::StopSound() {
    view_->RunScriptAsync(kStopSoundScript);
}

void WebViewBrowser::SetTextSelectionEnabled(bool enabled) {
    selectionEnabled_ = enabled;
    ApplyUserScripts();
    if (!enabled) {
        GuardDesktopSelections();
        // The page already shown follows at once.
        view_->RunScriptAsync(kNoSelectionScript);
    }
}

void WebViewBrowser::SetReadDeadline(std::chrono::milliseconds fromNow) {
    // At least a millisecond: an overdue page goes back on the loop's next turn.
    readDeadline_.StartOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(fromNow.count(), 1)));
}

void WebViewBrowser::ApplyUserScripts() {
    view_->RemoveAllUserScripts();
    reports_->AddScript();
    if (!selectionEnabled_) {
        // Every frame: a frame's text is the book's as much as the main document's.
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(NativeView());
        WebKitUserScript* script =
            webkit_user_script_new(kNoSelectionScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
}

void WebViewBrowser::GuardDesktopSelections() {
    if (!guardedSelections_.empty()) {
        return;
    }
    // The engine hands whatever is selected in the page (the find's match included) to the
    // desktop's primary selection as soon as it is selected, and a copy to the clipboard. Whichever
    // way a selection came about, neither may keep the page's text: the viewer gives up what it
    // holds with no widget of its own behind it (the viewer's fields and the page's text boxes name
    // themselves as owners). The engine then also lets go of the selection in the page. A find is
    // reported once its match is selected and scrolled into sight, and lets go then; any other
    // selection a moment after it was made (letting go at once would cut a find's scrolling short).
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(NativeView()));
    for (GdkAtom selection : {GDK_SELECTION_PRIMARY, GDK_SELECTION_CLIPBOARD}) {
        GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, selection);
        const unsigned long connection = g_signal_connect(
            clipboard, "owner-change", G_CALLBACK(+[](GtkClipboard* changed, GdkEvent*, gpointer self) {
                if (!static_cast<WebViewBrowser*>(self)->selectionEnabled_) {
                    // Not from inside the change: the engine may still be busy with its write.
                    g_timeout_add(
                        kSelectionDropDelayMs,
                        +[](gpointer selection) -> gboolean {
                            DropPageSelection(static_cast<GtkClipboard*>(selection));
                            return G_SOURCE_REMOVE;
                        },
                        changed);
                }
            }),
            this);
        guardedSelections_.emplace_back(clipboard, connection);
        DropPageSelection(clipboard);
    }
    // The find controller lives as long as the view: its connections need no undoing.
    WebKitFindController* find = webkit_web_view_get_find_controller(NativeView());
    g_signal_connect(find, "found-text", G_CALLBACK(+[](WebKitFindController*, guint, gpointer primary) {
                         DropPageSelection(static_cast<GtkClipboard*>(primary));
                     }),
                     gtk_clipboard_get_for_display(display, GDK_SELECTION_PRIMARY));
}

void WebViewBrowser::DropPageSelection(GtkClipboard* clipboard) {
    // Clearing gives the selection up only when this process holds it.
    if (gtk_clipboard_get_owner(clipboard) == nullptr) {
        gtk_clipboard_clear(clipboard);
    }
}

} // namespace vellumark::wx
