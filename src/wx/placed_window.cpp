#include "placed_window.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace vellumark::wx {
namespace {

// The window manager's restore, its frame coming back and our own requests all settle within
// these; after them the window's size is the reader's again.
constexpr int kSettleSteps = 12;
constexpr gint64 kSettleMicroseconds = 2'000'000;

} // namespace

PlacedWindow::PlacedWindow(wxTopLevelWindow* window) : window_(window) {
    handler_ = g_signal_connect_swapped(window_->GetHandle(), "map",
                                        G_CALLBACK(+[](PlacedWindow* self) { self->OnMapped(); }), this);
    stateHandler_ = g_signal_connect(
        window_->GetHandle(), "window-state-event",
        G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, PlacedWindow* self) -> gboolean {
            if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0 &&
                (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) == 0 && self->restoreTo_) {
                self->settleSteps_ = kSettleSteps;
                self->settleUntil_ = g_get_monotonic_time() + kSettleMicroseconds;
                self->SettleRestored();
            }
            return FALSE;
        }),
        this);
    configureHandler_ =
        g_signal_connect(window_->GetHandle(), "configure-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, PlacedWindow* self) -> gboolean {
                             if (self->settleSteps_ > 0) {
                                 self->SettleRestored();
                             }
                             return FALSE;
                         }),
                         this);
}

PlacedWindow::~PlacedWindow() {
    g_signal_handler_disconnect(window_->GetHandle(), configureHandler_);
    g_signal_handler_disconnect(window_->GetHandle(), stateHandler_);
    g_signal_handler_disconnect(window_->GetHandle(), handler_);
}

void PlacedWindow::SettleRestored() {
    GtkWindow* window = GTK_WINDOW(window_->GetHandle());
    GdkRectangle outer{};
    gdk_window_get_frame_extents(gtk_widget_get_window(window_->GetHandle()), &outer);
    const wxRect target = *restoreTo_;
    // A match may still be undone by the frame's borders coming back: the window is watched until
    // its steps or its time run out.
    if (--settleSteps_ <= 0 || g_get_monotonic_time() > settleUntil_) {
        settleSteps_ = 0;
        restoreTo_.reset();
        return;
    }
    if (outer.x == target.x && outer.y == target.y && outer.width == target.width &&
        outer.height == target.height) {
        return;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_resize(window, std::max(1, width + target.width - outer.width),
                      std::max(1, height + target.height - outer.height));
    gtk_window_move(window, target.x, target.y);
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
