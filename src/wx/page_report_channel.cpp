/*
 * Connects the documents shown in a wxWebView to the viewer through WebKitGTK script messages. The
 * constructor registers a message handler in a script world of its own, connects OnScriptMessage
 * to that handler's signal and adds two user scripts in the same world. Each script posts text
 * messages; OnScriptMessage turns each one into a string and hands it to Receive, which parses it
 * and calls the receiver. The destructor disconnects the signal, unregisters the handler and drops
 * the channel's own reference to the content manager.
 */
#include "page_report_channel.h"

#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <charconv>
#include <stdexcept>

namespace vellumark::wx {
namespace {

// The world, the handler name and the signal must agree. The signal's detail after "::" is the
// handler name, and the scripts post to messageHandlers.vellumarkPage.
constexpr const char* kWorld = "vellumark";
constexpr const char* kHandler = "vellumarkPage";
constexpr const char* kSignal = "script-message-received::vellumarkPage";

// Document end: the parser has read the whole file. "pageshow" with `persisted` is a page taken
// back from the history cache (no file is read then); "pagehide" is a document going away.
constexpr const char* kReportScript = R"JS(
(function () {
  function report(kind) {
    try { window.webkit.messageHandlers.vellumarkPage.postMessage(kind + ' ' + location.href); } catch (e) {}
  }
  report('parsed');
  window.addEventListener('pageshow', function (e) { if (e.persisted) { report('shown'); } });
  window.addEventListener('pagehide', function () { report('gone'); });
  // Where the main document rests once the reader has stopped scrolling it, so that the book can
  // reopen there; told once per pause, not at every step of a scroll.
  if (window.top === window) {
    var pause = null;
    window.addEventListener('scroll', function () {
      if (pause !== null) { clearTimeout(pause); }
      pause = setTimeout(function () { pause = null; report('scroll ' + Math.max(0, Math.round(window.scrollY))); }, 400);
    }, { passive: true });
  }
})();
)JS";

// Document start: a right click anywhere in the document opens the viewer's menu, whatever the
// page's own scripts do with the click; the engine's menu stays shut.
constexpr const char* kContextMenuScript = R"JS(
window.addEventListener('contextmenu', function (e) {
  e.preventDefault();
  try { window.webkit.messageHandlers.vellumarkPage.postMessage('menu ' + location.href); } catch (x) {}
}, true);
// "/" finds in the page, as browsers' quick find, unless the keyboard is in a text field or the
// page has used the key itself.
window.addEventListener('keydown', function (e) {
  if (e.key !== '/' || e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) { return; }
  var t = e.target;
  if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName || ''))) { return; }
  e.preventDefault();
  try { window.webkit.messageHandlers.vellumarkPage.postMessage('find ' + location.href); } catch (x) {}
});
)JS";

// data is the channel passed to g_signal_connect in the constructor. Values that are not strings
// are dropped.
void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value == nullptr || !jsc_value_is_string(value)) {
        return;
    }
    gchar* text = jsc_value_to_string(value);
    // A null conversion becomes an empty string, which Receive ignores because it has no space.
    const std::string message = text != nullptr ? text : "";
    g_free(text);
    static_cast<const PageReportChannel*>(data)->Receive(message);
}

} // namespace

PageReportChannel::PageReportChannel(wxWebView* view, Receiver receiver) : receiver_(std::move(receiver)) {
    auto* webView = static_cast<WebKitWebView*>(view->GetNativeBackend());
    auto* manager = webkit_web_view_get_user_content_manager(webView);
    // On failure nothing has been connected or referenced yet, so throwing leaves nothing to undo.
    if (manager == nullptr ||
        !webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandler, kWorld)) {
        throw std::runtime_error("The page view's report channel could not be opened.");
    }
    // The view may go before this channel (at shutdown the window is destroyed first): a reference
    // of our own keeps the manager alive until the channel is closed.
    manager_ = g_object_ref(manager);
    // The signal's data is the channel's own address, which is why the channel cannot be copied.
    handler_ = g_signal_connect(manager, kSignal, G_CALLBACK(OnScriptMessage), this);
    AddScript();
}

// The signal is disconnected first, so OnScriptMessage is no longer attached when the handler is
// unregistered and the last reference is dropped.
PageReportChannel::~PageReportChannel() {
    auto* manager = static_cast<WebKitUserContentManager*>(manager_);
    g_signal_handler_disconnect(manager, handler_);
    webkit_user_content_manager_unregister_script_message_handler_in_world(manager, kHandler, kWorld);
    g_object_unref(manager);
}

void PageReportChannel::AddScript() {
    auto* manager = static_cast<WebKitUserContentManager*>(manager_);
    const struct {
        const char* source;
        WebKitUserScriptInjectionTime time;
    } scripts[] = {{kContextMenuScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START},
                   {kReportScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END}};
    // The menu and find script goes in at document start, so its listeners are added before the
    // page's own scripts run. The report script waits for the parsed document. Both are injected
    // into every frame.
    for (const auto& [source, time] : scripts) {
        WebKitUserScript* script = webkit_user_script_new_for_world(
            source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, time, kWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        // The manager keeps its own reference to each script it is given, so the reference from
        // webkit_user_script_new_for_world is released here.
        webkit_user_script_unref(script);
    }
}

void PageReportChannel::Receive(const std::string& message) const {
    const auto space = message.find(' ');
    // A message without a space, or a channel with no receiver, is dropped. Kinds that match none
    // of the branches below are ignored too.
    if (space == std::string::npos || !receiver_) {
        return;
    }
    const std::string kind = message.substr(0, space);
    const std::string uri = message.substr(space + 1);
    if (kind == "parsed") {
        receiver_(PageReport::Parsed, uri, 0);
    } else if (kind == "shown") {
        receiver_(PageReport::Shown, uri, 0);
    } else if (kind == "gone") {
        receiver_(PageReport::Gone, uri, 0);
    } else if (kind == "menu") {
        receiver_(PageReport::ContextMenu, uri, 0);
    } else if (kind == "scroll") {
        const auto second = uri.find(' ');
        long top = 0;
        const char* digits = uri.data();
        const char* end = uri.data() + (second == std::string::npos ? 0 : second);
        const auto [stop, error] = std::from_chars(digits, end, top);
        if (second != std::string::npos && error == std::errc() && stop == end && top >= 0) {
            receiver_(PageReport::Scrolled, uri.substr(second + 1), top);
        }
    } else if (kind == "find") {
        receiver_(PageReport::FindKey, uri, 0);
    }
}

} // namespace vellumark::wx
