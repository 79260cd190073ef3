#pragma once

#include <wx/gdicmn.h>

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

private:
    void OnMapped();

    wxTopLevelWindow* window_;
    std::optional<wxPoint> topLeft_;
    unsigned long handler_ = 0;
};

} // namespace vellumark::wx
