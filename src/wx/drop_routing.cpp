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
    : mainWindow_(mainWindow), guard_(guard), mdDropFiles1_(registry_, *this, mainWindow) {
    for (wxWindow* area : pageAreas) {
        TakeAwayTheViewsOwnDropHandling(area);
        pageAreas_.emplace_back(area);
    }
    // The window's own handling of a drop is nothing more than what the component does.
    registry_.RegisterWindow(mainWindow, [](instance::WindowHandle, instance::WindowMessage&) { return 0L; });
    mdDropFiles1_.OnFilesDroped = [filesDropped = std::move(filesDropped)](instance::TmdDropFiles& sender) {
        filesDropped(sender.DroppedFiles);
    };
    mdDropFiles1_.Loaded();
}

DropRouting::~DropRouting() {
    mdDropFiles1_.SetAccept(false);
}

void DropRouting::AcceptDrops(instance::WindowHandle window, bool accept) {
    if (mainWindow_.get() == nullptr || window != mainWindow_.get()) {
        return;
    }
    std::vector<wxWindow*> targets{mainWindow_.get()};
    for (const auto& area : pageAreas_) {
        if (area.get() != nullptr) {
            targets.push_back(area.get());
        }
    }
    for (wxWindow* target : targets) {
        if (accept) {
            target->SetDropTarget(
                new DroppedFilesTarget([this](const std::vector<std::string>& names) { Deliver(names); }));
        } else {
            target->SetDropTarget(nullptr);
        }
    }
}

void DropRouting::Deliver(const std::vector<std::string>& names) {
    guard_.Run([&] {
        instance::WindowMessage message{instance::kWmDropFiles, names, 0};
        registry_.Dispatch(mainWindow_.get(), message);
    });
}

} // namespace vellumark::wx
