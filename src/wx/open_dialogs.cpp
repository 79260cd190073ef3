#include "open_dialogs.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <vector>

namespace vellumark::wx {

void EndOpenDialogs() {
    std::vector<wxDialog*> modal;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal()) {
            modal.push_back(dialog);
        }
    }
    for (wxDialog* dialog : modal) {
        dialog->EndModal(wxID_CANCEL);
    }
    // Message boxes, the file chooser and the print dialog run the toolkit's own dialog loop, and
    // a pop-up menu its own grab; neither is a window the list above knows how to end.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (!gtk_widget_get_visible(widget)) {
            continue;
        }
        if (GTK_IS_DIALOG(widget) && gtk_window_get_modal(GTK_WINDOW(widget))) {
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
        } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
                   child != nullptr && GTK_IS_MENU(child)) {
            gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        }
    }
    g_list_free(toplevels);
}

bool PresentOpenDialog() {
    // The toolkit's modal windows, wx's own dialogs and the native ones alike.
    bool found = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr && !found; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_modal(window)) {
            gtk_window_present(window);
            found = true;
        }
    }
    g_list_free(toplevels);
    return found;
}

} // namespace vellumark::wx
