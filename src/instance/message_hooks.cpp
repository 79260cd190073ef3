/*
 * Routes each window message through the hooked components before the window's own procedure.
 * Unhooking only clears an entry's component, so the entry list never shrinks, and Dispatch can
 * index it while handlers hook more windows. A component is created loading: SetWindowHandle only
 * records the window until Loaded() hooks it. Later changes go through AttachToWindow, which
 * unhooks the old window first.
 */
#include "instance/message_hooks.h"

#include <algorithm>

namespace vellumark::instance {

void MessageHookRegistry::RegisterWindow(WindowHandle window, WindowProcedure ownProcedure) {
    ownProcedures_[window] = std::move(ownProcedure);
}

void MessageHookRegistry::HookWindow(TmdMsgComponent& component, WindowHandle window) {
    entries_.push_back({&component, window});
}

void MessageHookRegistry::UnhookWindow(const TmdMsgComponent& component, WindowHandle window) {
    // Only the first match is cleared, so a component hooked twice to one window stays hooked
    // once.
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.component == &component && e.window == window;
    });
    if (entry != entries_.end()) {
        entry->component = nullptr;
    }
}

bool MessageHookRegistry::IsHooked(const TmdMsgComponent& component, WindowHandle window) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.component == &component && e.window == window; });
}

long MessageHookRegistry::Dispatch(WindowHandle window, WindowMessage& message) {
    // Without an own procedure, whatever result the components left is returned; with one, its
    // answer replaces that result.
    message.result = 0;
    // By index: a component may hook further windows while it handles a message.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].window == window && entries_[i].component != nullptr) {
            entries_[i].component->HandleMessage(message);
        }
    }
    const auto own = ownProcedures_.find(window);
    if (own != ownProcedures_.end() && own->second) {
        message.result = own->second(window, message);
    }
    return message.result;
}

TmdMsgComponent::TmdMsgComponent(MessageHookRegistry& registry, WindowHandle ownerForm)
    : registry_(registry), ownerForm_(ownerForm) {}

TmdMsgComponent::~TmdMsgComponent() {
    // Clearing the entry keeps Dispatch from calling a destroyed component, so the registry must
    // outlive the component.
    if (windowHandle_ != nullptr) {
        registry_.UnhookWindow(*this, windowHandle_);
    }
}

void TmdMsgComponent::HookWindow(WindowHandle window) {
    registry_.HookWindow(*this, window);
}

void TmdMsgComponent::UnhookWindow(WindowHandle window) {
    registry_.UnhookWindow(*this, window);
}

void TmdMsgComponent::AttachToWindow(WindowHandle window) {
    if (windowHandle_ != nullptr) {
        UnhookWindow(windowHandle_);
    }
    windowHandle_ = window;
    if (window != nullptr) {
        HookWindow(window);
    }
}

void TmdMsgComponent::SetWindowHandle(WindowHandle window) {
    if (window == windowHandle_) {
        return;
    }
    if (loading_) {
        windowHandle_ = window;
        return;
    }
    AttachToWindow(window);
}

void TmdMsgComponent::Loaded() {
    loading_ = false;
    // Hook the window chosen while loading; AttachToWindow would unhook it first, and it is not
    // hooked yet.
    const WindowHandle chosen = windowHandle_;
    windowHandle_ = nullptr;
    AttachToWindow(chosen);
}

} // namespace vellumark::instance
