#pragma once

#include "browser_control/shown_documents.h"

#include <optional>
#include <string>

namespace vellumark::browser_control {

// What the page view does with an address it announces it is about to load.
enum class NavigationAction {
    // Not for the view: the desktop's program for the address's scheme opens it; the view stays.
    OpenOnDesktop,
    // Only scrolls a document already shown: the view loads nothing and reports no load
    // afterwards, so the page hooks need not run (they would rewrite the page file and wait for
    // a load that never comes). Decided only where no load can follow.
    Scroll,
    // A page address: the page hooks run on `path` before the view reads the file.
    PassPageHooks,
    // Any other address (the web, the view's own pages): the view loads it, the hooks never see it.
    Load,
};

struct NavigationDecision {
    NavigationAction action;
    // The local path, for PassPageHooks.
    std::string path;
    bool operator==(const NavigationDecision&) const = default;
};

// Which of the page view's navigations reach the page hooks. The view announces a load, a jump
// to a place in a shown document (in any frame), a history step and a reload all alike, and tells
// nothing of the frame; these rules tell them apart from what the view has shown and what the
// viewer itself asked for. The toolkit layer feeds every event in and carries the decisions out.
class NavigationRules {
public:
    // The view is about to go from its main document `currentUri` to `targetUri` (main frame,
    // frame, Back or Forward alike).
    NavigationDecision Navigating(const std::string& currentUri, const std::string& targetUri);

    // A page asks for `targetUri` in a new window. A page address (returned as its local path) is
    // shown only when the viewer's logic says so; anything else is shown in the page area at once.
    static std::optional<std::string> NewWindowPage(const std::string& targetUri);
    // The view is told to load `targetUri`, meant for a new window, while it shows `currentUri`.
    // The view takes the new address as soon as the load starts, so the load would look like a
    // jump within the shown document; it is told apart now.
    void NewWindowLoadStarting(const std::string& currentUri, const std::string& targetUri);
    // The view is told to load its shown page again: a load, though its address does not change.
    void ReloadStarting();

    // The main document's load finished or failed: a load of the viewer's own has been seen.
    void LoadEnded();
    // The view committed a new main document / a document (main or frame) was parsed or came
    // back from the history cache / went away.
    void MainDocumentCommitted();
    void DocumentShown(const std::string& uri);
    void DocumentGone(const std::string& uri);

    // The local path of an address the view reports an event for (a document parsed, a load
    // finished or failed); nothing for addresses that are not page files, whose events go no
    // further.
    static std::optional<std::string> PageAddress(const std::string& uri);

private:
    // True when moving to `targetUri` can only scroll a document shown now, never load one.
    bool OnlyScrolls(const std::string& currentUri, const std::string& targetUri) const;

    ShownDocuments shown_;
    // The next navigation is a load the viewer itself started at an address the view may already
    // show (a reload, a page meant for a new window): it must go through the hooks.
    bool ownLoadNext_ = false;
};

} // namespace vellumark::browser_control
