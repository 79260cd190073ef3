#pragma once

#include "handler_guard.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace vellumark::wx {

// Files dropped on the main window or on any of its page areas (the page view, the toolbar) all
// count as dropped on the main window: each drop goes to one handler, names in the order the
// drop lists them. The windows take drops for as long as this lives.
class DropRouting {
public:
    using FilesDropped = std::function<void(const std::vector<std::string>& droppedFiles)>;

    DropRouting(wxWindow* mainWindow, const std::vector<wxWindow*>& pageAreas, HandlerGuard& guard,
                FilesDropped filesDropped);
    ~DropRouting();
    DropRouting(const DropRouting&) = delete;
    DropRouting& operator=(const DropRouting&) = delete;

private:
    void SetTargets(bool accept);
    void Deliver(const std::vector<std::string>& names);

    std::vector<wxWeakRef<wxWindow>> targets_;
    HandlerGuard& guard_;
    FilesDropped filesDropped_;
};

} // namespace vellumark::wx
