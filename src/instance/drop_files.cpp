#include "instance/drop_files.h"

#include <stdexcept>

namespace vellumark::instance {

TmdDropFiles::TmdDropFiles(MessageHookRegistry& registry, DropTargetService& dropTargets,
                           WindowHandle ownerForm)
    : TmdMsgComponent(registry, ownerForm), dropTargets_(dropTargets) {}

TmdDropFiles::~TmdDropFiles() {
    StopAccepting();
}

void TmdDropFiles::SetAccept(bool accept) {
    accept_ = accept;
    if (loading_) {
        return; // Loaded() starts accepting with the value set while loading
    }
    if (accept) {
        StartAccepting();
    } else {
        StopAccepting();
    }
}

void TmdDropFiles::SetDropWindow(WindowHandle window) {
    if (window == dropWindow_) {
        return;
    }
    if (accept_) {
        StopAccepting();
    }
    dropWindow_ = window;
    if (accept_) {
        StartAccepting();
    }
}

void TmdDropFiles::Notification(WindowHandle removed, bool ownerGone) {
    if (removed == nullptr || removed != dropWindow_) {
        return;
    }
    StopAccepting();
    SetWindowHandle(ownerGone ? nullptr : OwnerForm());
    dropWindow_ = nullptr;
}

void TmdDropFiles::Loaded() {
    if (accept_) {
        StartAccepting(); // still loading: stores the window and registers it, hooks nothing yet
    }
    TmdMsgComponent::Loaded();
}

void TmdDropFiles::StartAccepting() {
    const WindowHandle target = dropWindow_ != nullptr ? dropWindow_ : OwnerForm();
    if (target == nullptr) {
        return;
    }
    SetWindowHandle(target);
    dropTargets_.AcceptDrops(GetWindowHandle(), true);
}

void TmdDropFiles::StopAccepting() {
    if (GetWindowHandle() != nullptr) {
        dropTargets_.AcceptDrops(GetWindowHandle(), false);
    }
}

void TmdDropFiles::DoFilesDroped() {
    if (OnFilesDroped) {
        OnFilesDroped(*this);
    }
}

void TmdDropFiles::HandleMessage(WindowMessage& message) {
    if (message.number != kWmDropFiles || !accept_) {
        return;
    }
    // A drop that fails part-way (a name that cannot be shown, a failing page) ends quietly: the
    // reader dropped the files and sees what opened; an error box in the middle of a drag and
    // drop would only get in the way.
    try {
        if (!message.files.empty()) {
            DroppedFiles.clear();
        }
        for (auto name = message.files.rbegin(); name != message.files.rend(); ++name) {
            DroppedFiles.push_back(*name);
        }
        message.result = 0;
        DoFilesDroped();
    } catch (const std::exception&) {
    }
}

} // namespace vellumark::instance
