#include "drop_routing.h"

#include "dropped_files_target.h"

namespace vellumark::wx {

DropRouting::DropRouting(wxWindow* mainWindow, std::vector<wxWindow*> pageAreas, HandlerGuard& guard,
                         FilesDropped filesDropped)
    : mainWindow_(mainWindow), guard_(guard), mdDropFiles1_(registry_, *this, mainWindow) {
    for (wxWindow* area : pageAreas) {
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
