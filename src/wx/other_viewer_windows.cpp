/*
 * Lists where visible viewer main windows sit on an X11 screen, each as its outer area including
 * the window manager's frame. OtherViewerWindows takes its candidates from the window manager's
 * client list on the root window, or from the root's children when no such list exists. It keeps
 * each candidate that IsViewerMainWindow accepts and measures it with OuterArea. Property reads
 * the 32-bit list properties that both steps rely on.
 */
#include "other_viewer_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstring>
#include <optional>

namespace vellumark::wx {
namespace {

// A window counts as a viewer window only when the class part of its class hint equals this
// exactly.
constexpr const char* kViewerClass = "Vellumark";

// One property of `window` as 32-bit items (X hands them over as longs); nothing when absent.
std::optional<std::vector<unsigned long>> Property(Display* display, Window window, const char* name,
                                                   Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 1024 items are read from the start of the property, and the property is not deleted.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actualType, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned long>> items;
    // Only 32-bit data is taken (Xlib stores it as longs in memory); any other format yields
    // nothing, though the buffer is still freed.
    if (format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.emplace(values, values + count);
    }
    XFree(data);
    return items;
}

bool IsViewerMainWindow(Display* display, Window window) {
    XWindowAttributes attributes{};
    // Windows that are unmapped or not viewable are skipped before their hints are read.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    const bool viewer = hint.res_class != nullptr && std::strcmp(hint.res_class, kViewerClass) == 0;
    // Both class hint strings are freed before returning, whether or not the class matched.
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (!viewer) {
        return false;
    }
    Window owner = None;
    if (XGetTransientForHint(display, window, &owner) != 0 && owner != None) {
        return false; // a dialog or a list window of a viewer
    }
    const auto types = Property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    // A window without a type property, or with an empty one, counts as normal; otherwise only the
    // first listed type decides.
    return !types || types->empty() ||
           types->front() == XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
}

// The window's outer area on the screen: its own area and the frame the window manager drew.
ui::ScreenArea OuterArea(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = None;
    // Converts the window's origin to root coordinates, because the attributes' position is
    // relative to the parent, which may be the manager's frame.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    ui::ScreenArea area{x, y, attributes.width, attributes.height};
    if (const auto frame = Property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        frame && frame->size() == 4) {
        // The frame extents come as left, right, top, bottom: a window at (100, 50) sized 800x600
        // with extents 2, 2, 30, 2 gives (98, 20) sized 804x632.
        const auto left = static_cast<int>((*frame)[0]), right = static_cast<int>((*frame)[1]);
        const auto top = static_cast<int>((*frame)[2]), bottom = static_cast<int>((*frame)[3]);
        area = {x - left, y - top, area.width + left + right, area.height + top + bottom};
    }
    return area;
}

} // namespace

std::vector<ui::ScreenArea> OtherViewerWindows() {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    // Displays other than X11, such as Wayland ones, yield an empty list.
    if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) {
        return {};
    }
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    const Window root = DefaultRootWindow(display);
    // A window manager lists the windows it manages; without one they are the root's children.
    std::vector<Window> candidates;
    if (const auto managed = Property(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        candidates.assign(managed->begin(), managed->end());
    } else {
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 && children != nullptr) {
            candidates.assign(children, children + count);
            XFree(children);
        }
    }
    // A window that goes away meanwhile must not end the viewer with an X error.
    gdk_x11_display_error_trap_push(gdkDisplay);
    std::vector<ui::ScreenArea> areas;
    for (const Window window : candidates) {
        if (IsViewerMainWindow(display, window)) {
            areas.push_back(OuterArea(display, window));
        }
    }
    // Any X errors raised during the scan are dropped here instead of reaching the default
    // handler.
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return areas;
}

} // namespace vellumark::wx
