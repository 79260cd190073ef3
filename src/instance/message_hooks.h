#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vellumark::instance {

// Identifies one of the viewer's own windows (the window layer passes its window's address).
using WindowHandle = const void*;

// The message number of a drop of files.
inline constexpr unsigned kWmDropFiles = 0x0233;

// A message delivered to one of our windows. For a drop, files holds the dropped names in the
// order the desktop gave them.
struct WindowMessage {
    unsigned number = 0;
    std::vector<std::string> files;
    long result = 0;
};

using WindowProcedure = std::function<long(WindowHandle, WindowMessage&)>;

class TmdMsgComponent;

// Lets components see the messages of a window they do not own. Every message a registered
// window gets passes through Dispatch: first to each component hooked to that window, in the
// order they hooked it, then once to the window's own procedure, whose answer is the result.
// A component cannot withhold a message from the window.
class MessageHookRegistry {
public:
    // The window's own handling, run after the hooked components. Registering again replaces it.
    void RegisterWindow(WindowHandle window, WindowProcedure ownProcedure);
    void HookWindow(TmdMsgComponent& component, WindowHandle window);
    // The entry stays (its component cleared), so hook order is kept for the rest.
    void UnhookWindow(const TmdMsgComponent& component, WindowHandle window);
    long Dispatch(WindowHandle window, WindowMessage& message);

    std::size_t EntryCount() const { return entries_.size(); }
    bool IsHooked(const TmdMsgComponent& component, WindowHandle window) const;

private:
    struct Entry {
        TmdMsgComponent* component;
        WindowHandle window;
    };
    std::vector<Entry> entries_;
    std::map<WindowHandle, WindowProcedure> ownProcedures_;
};

// A component that receives the messages of one window. It is created "loading": the window
// chosen while loading is hooked only when Loaded() runs, as a designed form does it.
class TmdMsgComponent {
public:
    TmdMsgComponent(MessageHookRegistry& registry, WindowHandle ownerForm);
    virtual ~TmdMsgComponent();
    TmdMsgComponent(const TmdMsgComponent&) = delete;
    TmdMsgComponent& operator=(const TmdMsgComponent&) = delete;

    virtual void AttachToWindow(WindowHandle window);
    virtual void HookWindow(WindowHandle window);
    virtual void UnhookWindow(WindowHandle window);
    void SetWindowHandle(WindowHandle window);
    virtual void Loaded();

    // The component's handling of one message, before the window's own.
    virtual void HandleMessage(WindowMessage& message) = 0;

    WindowHandle OwnerForm() const { return ownerForm_; }
    WindowHandle GetWindowHandle() const { return windowHandle_; }
    bool Loading() const { return loading_; }

protected:
    MessageHookRegistry& registry_;
    bool loading_ = true;

private:
    WindowHandle ownerForm_;
    WindowHandle windowHandle_ = nullptr;
};

} // namespace vellumark::instance
