#include "placed_window.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace vellumark::wx {

PlacedWindow::PlacedWindow(wxTopLevelWindow* window) : window_(window) {
    handler_ = g_signal_connect_swapped(window_->GetHandle(), "map",
                                        G_CALLBACK(+[](PlacedWindow* self) { self->OnMapped(); }), this);
}

PlacedWindow::~PlacedWindow() {
    g_signal_handler_disconnect(window_->GetHandle(), handler_);
}

void PlacedWindow::KeepAt(const wxPoint& topLeft) {
    topLeft_ = topLeft;
    window_->Move(topLeft);
    if (window_->IsShown()) {
        OnMapped();
    }
}

void PlacedWindow::OnMapped() {
    // The toolkit's own Move() does nothing when it believes the window is there already.
    if (topLeft_) {
        gtk_window_move(GTK_WINDOW(window_->GetHandle()), topLeft_->x, topLeft_->y);
    }
}

} // namespace vellumark::wx
