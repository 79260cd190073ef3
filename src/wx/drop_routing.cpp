#include "drop_routing.h"

#include "dropped_files_target.h"

#include <wx/webview.h>

#include <dlfcn.h>

namespace vellumark::wx {
namespace {

// The page view sits inside a scrolled window, and the toolkit puts our drop target on that
// outer window; the view inside keeps its own drop handling, which would open a dropped file
// itself (the first one only, past every rule of ours). Taking that handling away lets a drop
// over the page fall through to our target. Looked up at run time so that nothing breaks
// where the toolkit is not GTK.
void TakeAwayTheViewsOwnDropHandling(wxWindow* area) {
    auto* view = dynamic_cast<wxWebView*>(area);
    if (view == nullptr || view->GetNativeBackend() == nullptr) {
        return;
    }
    using DragDestUnset = void (*)(void*);
    if (auto unset = reinterpret_cast<DragDestUnset>(dlsym(RTLD_DEFAULT, "gtk_drag_dest_unset"))) {
        unset(view->GetNativeBackend());
    }
}

} // namespace

DropRouting::DropRouting(wxWindow* mainWindow, const std::vector<wxWindow*>& pageAreas, HandlerGuard& guard,
                         FilesDropped filesDropped)
    : guard_(guard), filesDropped_(std::move(filesDropped)) {
    targets_.emplace_back(mainWindow);
    for (wxWindow* area : pageAreas) {
        TakeAwayTheViewsOwnDropHandling(area);
        targets_.emplace_back(area);
    }
    SetTargets(true);
}

DropRouting::~DropRouting() {
    SetTargets(false);
}

void DropRouting::SetTargets(bool accept) {
    for (const auto& target : targets_) {
        if (target.get() == nullptr) {
            continue;
        }
        if (accept) {
            target->SetDropTarget(
                new DroppedFilesTarget([this](const std::vector<std::string>& names) { Deliver(names); }));
        } else {
            target->SetDropTarget(nullptr);
        }
    }
}

void DropRouting::Deliver(const std::vector<std::string>& names) {
    guard_.Run([&] { filesDropped_(names); });
}

} // namespace vellumark::wx
