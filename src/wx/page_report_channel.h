#pragma once

#include <functional>
#include <string>

class wxWebView;

namespace vellumark::wx {

// What a document in the page view reports about itself, with its address (a URI): parsed, taken
// back from the history cache, gone, right-clicked, "/" pressed outside a text field, or (the main
// document only) come to rest after a scroll.
enum class PageReport { Parsed, Shown, Gone, ContextMenu, FindKey, Scrolled };

// A script run in every frame once its document is parsed reports that to the viewer (the
// document's file has then been read whole), and again when the document comes back from the
// history cache or goes away, and each right click in it. It runs in a script world of its own, so the pages'
// scripts can neither see nor fake it, and talks to the viewer over a message channel registered directly
// with the view's engine (the toolkit's own channel slows every page load down).
class PageReportChannel {
public:
    // `scrollTop`: for Scrolled, how far down the document rests, in its own pixels; 0 otherwise.
    using Receiver = std::function<void(PageReport, const std::string& uri, long scrollTop)>;

    PageReportChannel(wxWebView* view, Receiver receiver);
    ~PageReportChannel();
    PageReportChannel(const PageReportChannel&) = delete;
    PageReportChannel& operator=(const PageReportChannel&) = delete;

    // Adds the scripts to the view (again after the view's scripts were all removed).
    void AddScript();

    // Handles one message as the script sends it: "<kind> <uri>", or "scroll <top> <uri>".
    void Receive(const std::string& message) const;

private:
    void* manager_;             // WebKitUserContentManager
    unsigned long handler_ = 0; // the signal connection
    Receiver receiver_;
};

} // namespace vellumark::wx
