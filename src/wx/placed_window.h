#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <optional>

class wxTopLevelWindow;

namespace vellumark::wx {

// Keeps a top-level window where the viewer puts it when a window manager runs. The toolkit
// hands a position set before the window is first mapped to the window manager in a form that
// openbox and others overrule with their own placement (the window lands at the top-left, or
// over its parent), so the position is asked for again each time the window is mapped. Without
// a window manager that second request changes nothing.
class PlacedWindow {
public:
    explicit PlacedWindow(wxTopLevelWindow* window);
    ~PlacedWindow();
    PlacedWindow(const PlacedWindow&) = delete;
    PlacedWindow& operator=(const PlacedWindow&) = delete;

    // The outer top-left corner the window takes when it is next mapped (and now, if it is shown).
    void KeepAt(const wxPoint& topLeft);
    // Lets the window manager place the window (a maximised window needs no position).
    void Release() { topLeft_.reset(); }
    // The window is shown maximised; its first restore brings it to `normal` (outer place and
    // size). The window manager would restore it to the size it had before the toolkit sized it,
    // the smallest window there is, at the top-left.
    void RestoreFirstTo(const wxRect& normal) { restoreTo_ = normal; }

private:
    void OnMapped();
    // Moves the restored window a step nearer to restoreTo_: the frame the window manager draws
    // around it is only known once it is there, so each step measures the last one.
    void SettleRestored();

    wxTopLevelWindow* window_;
    std::optional<wxPoint> topLeft_;
    std::optional<wxRect> restoreTo_;
    int settleSteps_ = 0;          // left while restoring; 0: not restoring
    std::int64_t settleUntil_ = 0; // monotonic microseconds
    unsigned long handler_ = 0;
    unsigned long stateHandler_ = 0;
    unsigned long configureHandler_ = 0;
};

} // namespace vellumark::wx
