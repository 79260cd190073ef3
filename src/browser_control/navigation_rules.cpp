#include "browser_control/navigation_rules.h"

#include "browser_control/file_uri.h"
#include "browser_control/link_destination.h"

#include <utility>

namespace vellumark::browser_control {

NavigationDecision NavigationRules::Navigating(const std::string& currentUri, const std::string& targetUri) {
    const bool ownLoad = std::exchange(ownLoadNext_, false);
    if (DestinationOf(targetUri) == LinkDestination::Desktop) {
        return {NavigationAction::OpenOnDesktop, {}};
    }
    if (!ownLoad && OnlyScrolls(currentUri, targetUri)) {
        return {NavigationAction::Scroll, {}};
    }
    if (auto path = PathFromFileUri(targetUri)) {
        return {NavigationAction::PassPageHooks, std::move(*path)};
    }
    return {NavigationAction::Load, {}};
}

std::optional<std::string> NavigationRules::NewWindowPage(const std::string& targetUri) {
    return PathFromFileUri(targetUri);
}

void NavigationRules::NewWindowLoadStarting(const std::string& currentUri, const std::string& targetUri) {
    ownLoadNext_ = !OnlyScrolls(currentUri, targetUri);
}

bool NavigationRules::OnlyScrolls(const std::string& currentUri, const std::string& targetUri) const {
    if (!IsSameDocumentJump(currentUri, targetUri) && !shown_.IsJumpWithinAShownDocument(targetUri)) {
        return false;
    }
    // The view does not say which frame a navigation is for. With frames, a jump to a place in a
    // shown document may come from a link in another frame (target _top, or its own frame), and
    // the view then loads that document afresh, password and all: only a view without frames
    // certainly just scrolls. In doubt the hooks run; for a page that asks nothing they change
    // nothing, and a page they made readable goes back within its time all the same.
    return shown_.Count() <= 1;
}

void NavigationRules::ReloadStarting() {
    ownLoadNext_ = true;
}

void NavigationRules::LoadEnded() {
    ownLoadNext_ = false;
}

void NavigationRules::MainDocumentCommitted() {
    shown_.MainDocumentCommitted();
}

void NavigationRules::DocumentShown(const std::string& uri) {
    shown_.DocumentShown(uri);
}

void NavigationRules::DocumentGone(const std::string& uri) {
    shown_.DocumentGone(uri);
}

std::optional<std::string> NavigationRules::PageAddress(const std::string& uri) {
    return PathFromFileUri(uri);
}

} // namespace vellumark::browser_control
