/*
 * Tests the message hook registry, which lets components see a window's messages before that
 * window's own procedure answers them. It also tests TmdDropFiles, which registers its window as a
 * drop target, hooks it and reports dropped names through OnFilesDroped. A fake records
 * drop-target registrations in order, and a logging component writes into a shared log each
 * message it sees.
 */
#include "instance/drop_files.h"
#include "instance/message_hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellumark::instance {
namespace {

// Records which windows are registered as drop targets.
class FakeDropTargets : public DropTargetService {
public:
    // Each call is kept in order, so a test can compare the whole sequence of registrations.
    void AcceptDrops(WindowHandle window, bool accept) override { calls.push_back({window, accept}); }
    struct Call {
        WindowHandle window;
        bool accept;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// A component that writes what it sees into a shared log.
class LoggingComponent : public TmdMsgComponent {
public:
    LoggingComponent(MessageHookRegistry& registry, std::vector<std::string>& log, std::string name)
        : TmdMsgComponent(registry, nullptr), log_(log), name_(std::move(name)) {}
    void HandleMessage(WindowMessage& message) override {
        log_.push_back(name_ + " " + std::to_string(message.number));
        // Dispatch still returns the window procedure's value, 42 in the first test, not this 7.
        message.result = 7; // the window's own answer wins
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Two separate objects give two different handle addresses. Only the addresses are used.
const int kFormObject = 0;
const int kPanelObject = 0;
const WindowHandle kForm = &kFormObject;
const WindowHandle kPanel = &kPanelObject;

WindowMessage Drop(std::vector<std::string> files) {
    return {kWmDropFiles, std::move(files), -1};
}

TEST(MessageHooks, HookedComponentsSeeEachMessageInHookOrderThenTheWindowOnce) {
    MessageHookRegistry registry;
    std::vector<std::string> log;
    // SetWindowHandle alone hooks nothing. The two components are loaded second first, and the log
    // then shows them called in that order, before the window's own procedure.
    registry.RegisterWindow(kForm, [&](WindowHandle, WindowMessage& m) {
        log.push_back("window " + std::to_string(m.number));
        return 42L;
    });
    LoggingComponent first(registry, log, "first");
    LoggingComponent second(registry, log, "second");
    first.SetWindowHandle(kForm);
    second.SetWindowHandle(kForm);
    EXPECT_TRUE(log.empty()); // still loading: nothing hooked yet
    second.Loaded();
    first.Loaded();

    WindowMessage message{5, {}, 0};
    EXPECT_EQ(registry.Dispatch(kForm, message), 42);
    EXPECT_EQ(log, (std::vector<std::string>{"second 5", "first 5", "window 5"}));

    log.clear();
    // Unhooking removes the component from the calls, yet the registry still counts two entries.
    second.UnhookWindow(kForm);
    registry.Dispatch(kForm, message);
    EXPECT_EQ(log, (std::vector<std::string>{"first 5", "window 5"}));
    EXPECT_EQ(registry.EntryCount(), 2u); // entries are kept, only emptied

    log.clear();
    WindowMessage other{5, {}, 0};
    // A window with no registered procedure and no hooks ends up logging nothing.
    registry.Dispatch(kPanel, other); // not hooked, no own procedure
    EXPECT_TRUE(log.empty());
}

TEST(MessageHooks, ADestroyedComponentNoLongerSeesMessages) {
    MessageHookRegistry registry;
    std::vector<std::string> log;
    // This component is loaded before it gets its handle. Once it is destroyed, the log holds only
    // the window's own procedure.
    registry.RegisterWindow(kForm, [&](WindowHandle, WindowMessage&) {
        log.push_back("window");
        return 0L;
    });
    {
        LoggingComponent gone(registry, log, "gone");
        gone.Loaded();
        gone.SetWindowHandle(kForm);
    }
    WindowMessage message{1, {}, 0};
    registry.Dispatch(kForm, message);
    EXPECT_EQ(log, std::vector<std::string>{"window"});
}

// The main window's drop component, created and loaded as the form does it.
struct DropFixture {
    // SetAccept comes before Loaded, so the value in force at load decides whether the form is
    // registered and hooked. The fixture assigns the handler only after loading.
    explicit DropFixture(bool accept = true) : drop(registry, targets, kForm) {
        registry.RegisterWindow(kForm, [this](WindowHandle, WindowMessage&) {
            ++ownHandled;
            return 0L;
        });
        drop.SetAccept(accept);
        drop.Loaded();
        drop.OnFilesDroped = [this](TmdDropFiles& sender) { seen.push_back(sender.DroppedFiles); };
    }
    // `drop` is built from `registry` and `targets` in the initializer list. Members are
    // constructed in declaration order, so these two must stay declared above it.
    MessageHookRegistry registry;
    FakeDropTargets targets;
    TmdDropFiles drop;
    std::vector<std::vector<std::string>> seen;
    int ownHandled = 0;
};

// Three names dropped as A, B, C reach the handler as C, B, A. The form's own procedure is still
// called once and answers 0.
TEST(DropFiles, NamesArriveInTheReverseOfTheDropOrder) {
    DropFixture f;
    EXPECT_EQ(f.targets.calls, (std::vector<FakeDropTargets::Call>{{kForm, true}}));
    EXPECT_TRUE(f.registry.IsHooked(f.drop, kForm));

    auto message = Drop({"/d/A.htm", "/d/B.htm", "/d/C.htm"});
    EXPECT_EQ(f.registry.Dispatch(kForm, message), 0);
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen[0], (std::vector<std::string>{"/d/C.htm", "/d/B.htm", "/d/A.htm"}));
    EXPECT_EQ(f.ownHandled, 1); // the window still gets the message once

    // An empty drop keeps the names of the one before.
    auto empty = Drop({});
    f.registry.Dispatch(kForm, empty);
    EXPECT_EQ(f.drop.DroppedFiles, (std::vector<std::string>{"/d/C.htm", "/d/B.htm", "/d/A.htm"}));
}

TEST(DropFiles, LongNamesAreKeptWhole) {
    DropFixture f;
    // A path of over 400 characters must come through intact.
    const std::string deep = "/" + std::string(400, 'd') + "/page.htm";
    auto message = Drop({deep});
    f.registry.Dispatch(kForm, message);
    EXPECT_EQ(f.drop.DroppedFiles, std::vector<std::string>{deep});
}

// With accept off at load, nothing is registered and no registry entry is made. The message still
// reaches the form's procedure and the handler never sees it.
TEST(DropFiles, NotAcceptingAtStartUpRegistersAndHooksNothing) {
    DropFixture f(false);
    EXPECT_TRUE(f.targets.calls.empty());
    EXPECT_EQ(f.registry.EntryCount(), 0u);
    auto message = Drop({"a.htm"});
    f.registry.Dispatch(kForm, message);
    EXPECT_TRUE(f.seen.empty());
    EXPECT_EQ(f.ownHandled, 1);
}

// While accept is off, a drop is not reported. Turning it back on registers the form again, which
// gives the sequence true, false, true.
TEST(DropFiles, TurningAcceptOffIgnoresDropsAndOnAgainTakesThem) {
    DropFixture f;
    f.drop.SetAccept(false);
    auto ignored = Drop({"a.htm"});
    f.registry.Dispatch(kForm, ignored);
    EXPECT_TRUE(f.seen.empty());
    f.drop.SetAccept(true);
    auto taken = Drop({"b.htm"});
    f.registry.Dispatch(kForm, taken);
    EXPECT_EQ(f.seen, (std::vector<std::vector<std::string>>{{"b.htm"}}));
    EXPECT_EQ(f.targets.calls,
              (std::vector<FakeDropTargets::Call>{{kForm, true}, {kForm, false}, {kForm, true}}));
}

TEST(DropFiles, ErrorsInTheHandlerEndTheDropQuietly) {
    DropFixture f;
    // The handler's exception is caught inside Dispatch, and the form's procedure still runs once.
    f.drop.OnFilesDroped = [](TmdDropFiles&) { throw std::runtime_error("the page would not open"); };
    auto message = Drop({"a.htm"});
    EXPECT_NO_THROW(f.registry.Dispatch(kForm, message));
    EXPECT_EQ(f.ownHandled, 1);
}

TEST(DropFiles, ADropWindowTakesDropsUntilItIsRemoved) {
    DropFixture f;
    f.registry.RegisterWindow(kPanel, [](WindowHandle, WindowMessage&) { return 0L; });
    // Setting a drop window moves the hook from the form to the panel.
    f.drop.SetDropWindow(kPanel);
    EXPECT_TRUE(f.registry.IsHooked(f.drop, kPanel));
    EXPECT_FALSE(f.registry.IsHooked(f.drop, kForm));
    auto onPanel = Drop({"p.htm"});
    f.registry.Dispatch(kPanel, onPanel);
    EXPECT_EQ(f.seen.size(), 1u);

    // Notifying the panel's removal clears DropWindow, restores the form's handle and hooks the
    // form again. The last registration is still the panel's release.
    f.drop.Notification(kPanel);
    EXPECT_EQ(f.drop.DropWindow(), nullptr);
    EXPECT_EQ(f.drop.GetWindowHandle(), kForm);
    EXPECT_TRUE(f.registry.IsHooked(f.drop, kForm));
    // Accepting is not started again: the form's window was not registered anew.
    EXPECT_EQ(f.targets.calls.back(), (FakeDropTargets::Call{kPanel, false}));
}

} // namespace
} // namespace vellumark::instance
