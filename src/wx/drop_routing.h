#pragma once

#include "handler_guard.h"
#include "instance/drop_files.h"
#include "instance/message_hooks.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace vellumark::wx {

// Files dropped on the main window or on any of its page areas (the page view, the toolbar) all
// count as dropped on the main window: they go through the window's hook registry to the drop
// component, which hands them on last-dropped first.
class DropRouting : public instance::DropTargetService {
public:
    using FilesDropped = std::function<void(const std::vector<std::string>& droppedFiles)>;

    DropRouting(wxWindow* mainWindow, const std::vector<wxWindow*>& pageAreas, HandlerGuard& guard,
                FilesDropped filesDropped);
    ~DropRouting() override;
    DropRouting(const DropRouting&) = delete;
    DropRouting& operator=(const DropRouting&) = delete;

    void AcceptDrops(instance::WindowHandle window, bool accept) override;

private:
    void Deliver(const std::vector<std::string>& names);

    wxWeakRef<wxWindow> mainWindow_;
    std::vector<wxWeakRef<wxWindow>> pageAreas_;
    HandlerGuard& guard_;
    instance::MessageHookRegistry registry_;
    instance::TmdDropFiles mdDropFiles1_;
};

} // namespace vellumark::wx
