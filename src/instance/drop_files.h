#pragma once

#include "instance/message_hooks.h"

#include <functional>
#include <string>
#include <vector>

namespace vellumark::instance {

// Registers windows with the desktop as drop targets for files (the window layer puts a file
// drop target on the window and its page area, or takes it away).
class DropTargetService {
public:
    virtual ~DropTargetService() = default;
    virtual void AcceptDrops(WindowHandle window, bool accept) = 0;
};

// Takes files dropped on a window: the names of each drop go to DroppedFiles, last dropped
// first, and OnFilesDroped is raised.
class TmdDropFiles : public TmdMsgComponent {
public:
    TmdDropFiles(MessageHookRegistry& registry, DropTargetService& dropTargets, WindowHandle ownerForm);
    ~TmdDropFiles() override;

    bool Accept() const { return accept_; }
    void SetAccept(bool accept);
    // The window that takes drops; none means the owner form.
    WindowHandle DropWindow() const { return dropWindow_; }
    void SetDropWindow(WindowHandle window);
    // The drop window is going away: drops fall back to the owner form's window handle, or to
    // none when ownerGone, and accepting is not started again.
    void Notification(WindowHandle removed, bool ownerGone = false);

    void Loaded() override;
    void HandleMessage(WindowMessage& message) override;

    std::vector<std::string> DroppedFiles;
    std::function<void(TmdDropFiles& sender)> OnFilesDroped;

protected:
    virtual void DoFilesDroped();
    virtual void StartAccepting();
    virtual void StopAccepting();

private:
    DropTargetService& dropTargets_;
    bool accept_ = true;
    WindowHandle dropWindow_ = nullptr;
};

} // namespace vellumark::instance
