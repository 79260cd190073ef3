/*
 * Table tests for NavigationRules. Each case builds fresh rules, replays through `before` what the
 * view reported and what the viewer started, then asks Navigating for the shown address and the
 * target. Each case checks both the action and the path. In every case only PassPageHooks carries
 * a path: the target's file path, unescaped and without its fragment. Separate tests check that an
 * own load is used up by one navigation, and check the two static address helpers.
 */
#include "browser_control/navigation_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellumark::browser_control {
namespace {

using Action = NavigationAction;

struct NavigationCase {
    const char* what;
    // What the view reported, and what the viewer asked of it, before the navigation.
    std::function<void(NavigationRules&)> before;
    const char* current;
    const char* target;
    // The path is empty for every action except PassPageHooks.
    NavigationDecision expected;
};

// Without earlier reports, a target that is the shown address plus a fragment scrolls. Any other
// file page passes the hooks, and a fragment on another page is dropped from the path, as in
// "#top".
const NavigationCase kCases[] = {
    {"a link to another page",
     [](NavigationRules&) {},
     "file:///b/a.htm",
     "file:///b/c.htm",
     {Action::PassPageHooks, "/b/c.htm"}},
    {"a history step to a page",
     [](NavigationRules&) {},
     "file:///b/c.htm",
     "file:///b/a.htm#top",
     {Action::PassPageHooks, "/b/a.htm"}},
    {"a page name with escapes",
     [](NavigationRules&) {},
     "file:///b/a.htm",
     "file:///b/my%20page.htm",
     {Action::PassPageHooks, "/b/my page.htm"}},
    {"a jump within the shown document",
     [](NavigationRules&) {},
     "file:///b/a.htm",
     "file:///b/a.htm#notes",
     {Action::Scroll, ""}},
    {"the shown document again, without a place",
     [](NavigationRules&) {},
     "file:///b/a.htm#x",
     "file:///b/a.htm",
     {Action::PassPageHooks, "/b/a.htm"}},
    {"a jump within the shown document, once parsed, in a page without frames",
     [](NavigationRules& r) {
         // One document shown and no frames: the fragment still only scrolls.
         r.MainDocumentCommitted();
         r.DocumentShown("file:///b/a.htm");
     },
     "file:///b/a.htm",
     "file:///b/a.htm#notes",
     {Action::Scroll, ""}},
    // With frames the view does not say which frame asks: a link in one frame to a place in
    // another frame's document (target _top, or its own frame) loads that document afresh.
    {"a place in a frame's document: another frame may be loading it",
     [](NavigationRules& r) {
         r.MainDocumentCommitted();
         r.DocumentShown("file:///b/frames.htm");
         r.DocumentShown("file:///b/contents.htm");
         r.DocumentShown("file:///b/secret.htm");
     },
     "file:///b/frames.htm",
     "file:///b/secret.htm#end",
     {Action::PassPageHooks, "/b/secret.htm"}},
    {"a place in the frameset's own document, with frames shown",
     [](NavigationRules& r) {
         // Even a place in the shown address passes the hooks once two documents are shown,
         // because the asking frame is unknown.
         r.MainDocumentCommitted();
         r.DocumentShown("file:///b/frames.htm");
         r.DocumentShown("file:///b/left.htm");
     },
     "file:///b/frames.htm",
     "file:///b/frames.htm#n",
     {Action::PassPageHooks, "/b/frames.htm"}},
    {"one page shown in two frames",
     [](NavigationRules& r) {
         // Two reports of one document count as frames as well.
         r.MainDocumentCommitted();
         r.DocumentShown("file:///b/left.htm");
         r.DocumentShown("file:///b/left.htm");
     },
     "file:///b/frames.htm",
     "file:///b/left.htm#n",
     {Action::PassPageHooks, "/b/left.htm"}},
    {"the frames gone: the page alone again only scrolls",
     [](NavigationRules& r) {
         r.MainDocumentCommitted();
         r.DocumentShown("file:///b/a.htm");
         r.DocumentShown("file:///b/left.htm");
         // Once left.htm is reported gone, a.htm stands alone, so the jump scrolls again.
         r.DocumentGone("file:///b/left.htm");
     },
     "file:///b/a.htm",
     "file:///b/a.htm#n",
     {Action::Scroll, ""}},
    {"a frame's document gone, then named with a place",
     [](NavigationRules& r) {
         // A gone document no longer counts. The target is not the shown address either, so the
         // hooks get it.
         r.DocumentShown("file:///b/left.htm");
         r.DocumentGone("file:///b/left.htm");
     },
     "file:///b/frames.htm",
     "file:///b/left.htm#n",
     {Action::PassPageHooks, "/b/left.htm"}},
    {"a new main document forgets the frames of the old one",
     [](NavigationRules& r) {
         r.DocumentShown("file:///b/left.htm");
         // The commit drops left.htm, so its fragment is judged against other.htm alone.
         r.MainDocumentCommitted();
     },
     "file:///b/other.htm",
     "file:///b/left.htm#n",
     {Action::PassPageHooks, "/b/left.htm"}},
    {"a reload of a page shown at a place",
     [](NavigationRules& r) { r.ReloadStarting(); },
     "file:///b/a.htm#x",
     "file:///b/a.htm#x",
     {Action::PassPageHooks, "/b/a.htm"}},
    {"a reload that ended before its navigation was seen",
     [](NavigationRules& r) {
         r.ReloadStarting();
         // The ended load drops the pending reload, so the same fragment only scrolls.
         r.LoadEnded();
     },
     "file:///b/a.htm",
     "file:///b/a.htm#x",
     {Action::Scroll, ""}},
    {"a page meant for a new window, at a place in it",
     [](NavigationRules& r) { r.NewWindowLoadStarting("file:///b/a.htm", "file:///b/c.htm#p"); },
     // The view takes the new address as soon as the load starts.
     "file:///b/c.htm#p",
     "file:///b/c.htm#p",
     {Action::PassPageHooks, "/b/c.htm"}},
    {"a new-window link to a place in the shown page",
     [](NavigationRules& r) { r.NewWindowLoadStarting("file:///b/a.htm", "file:///b/a.htm#p"); },
     "file:///b/a.htm#p",
     "file:///b/a.htm#p",
     {Action::Scroll, ""}},
    {"a new-window link to a place in a page shown in a frame",
     [](NavigationRules& r) {
         // With frames shown, a new-window link to a place in a framed page still goes to the
         // hooks.
         r.DocumentShown("file:///b/frames.htm");
         r.DocumentShown("file:///b/secret.htm");
         r.NewWindowLoadStarting("file:///b/frames.htm", "file:///b/secret.htm#p");
     },
     "file:///b/secret.htm#p",
     "file:///b/secret.htm#p",
     {Action::PassPageHooks, "/b/secret.htm"}},
    {"a mail address",
     [](NavigationRules&) {},
     "file:///b/a.htm",
     "mailto:someone@example.org",
     {Action::OpenOnDesktop, ""}},
    {"a mail address while a reload is pending",
     [](NavigationRules& r) { r.ReloadStarting(); },
     "file:///b/a.htm",
     "MailTo:someone@example.org",
     {Action::OpenOnDesktop, ""}},
    {"the web", [](NavigationRules&) {}, "file:///b/a.htm", "https://example.org/x.htm", {Action::Load, ""}},
    {"the view's own blank page", [](NavigationRules&) {}, "", "about:blank", {Action::Load, ""}},
    {"a file on another host",
     [](NavigationRules&) {},
     "file:///b/a.htm",
     "file://server/b/c.htm",
     {Action::Load, ""}},
};

// Fresh rules for each case, so a reload or frame report from one case cannot carry over into the
// next.
TEST(NavigationRules, DecideWhichNavigationsReachThePageHooks) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        NavigationRules rules;
        c.before(rules);
        const NavigationDecision decision = rules.Navigating(c.current, c.target);
        EXPECT_EQ(decision.action, c.expected.action);
        EXPECT_EQ(decision.path, c.expected.path);
    }
}

// A load of the viewer's own counts once: the navigation after it is judged as any other.
TEST(NavigationRules, AnOwnLoadCountsForOneNavigationOnly) {
    NavigationRules rules;
    rules.ReloadStarting();
    EXPECT_EQ(rules.Navigating("file:///b/a.htm", "file:///b/a.htm#x").action, Action::PassPageHooks);
    // The reload was used up by the first call, so the same navigation now only scrolls.
    EXPECT_EQ(rules.Navigating("file:///b/a.htm", "file:///b/a.htm#x").action, Action::Scroll);
}

TEST(NavigationRules, OnlyPageAddressesGoToTheLogic) {
    // NewWindowPage drops the fragment of a file address and gives nullopt for any other scheme.
    EXPECT_EQ(NavigationRules::NewWindowPage("file:///b/c.htm#p"), "/b/c.htm");
    EXPECT_EQ(NavigationRules::NewWindowPage("https://example.org/"), std::nullopt);
    EXPECT_EQ(NavigationRules::PageAddress("file:///b/c.htm"), "/b/c.htm");
    // Non-file addresses such as about: and data: give nullopt, so they never reach the page
    // logic.
    EXPECT_EQ(NavigationRules::PageAddress("about:blank"), std::nullopt);
    EXPECT_EQ(NavigationRules::PageAddress("data:text/html,x"), std::nullopt);
}

} // namespace
} // namespace vellumark::browser_control
