#pragma once

#include "ui/main_window_view.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::ui {

// One row of the list of pages holding a phrase, as the window shows it: the page's title (with a
// mark when the page asks for a password), its path in the book, and the readable text around
// the first match, the matched bytes marked.
struct PhraseListEntry {
    std::string title;
    std::string place;
    std::string text;
    std::size_t markStart = 0; // byte offset of the match in text
    std::size_t markLength = 0;
    // `text` is a note about the page (it asks for a password), not the page's own text.
    bool note = false;
};

// The window that lists every page holding a phrase: a phrase box, the list, a count line and a
// Stop button. It stays open beside the page (never modal). The window layer forwards Enter in
// the phrase box, each change of the phrase, the opening of a row (Enter, a click or a double
// click on it), Stop and the window's closing to search::PhraseListPane. Down in the phrase box
// takes the keyboard into the list.
class PhraseListView {
public:
    virtual ~PhraseListView() = default;

    // Shows the window (or brings it forward) with the keyboard in the phrase box.
    virtual void ShowWithPhraseFocused() = 0;
    // Where things stand on the screen, outer frames included: the main window, the part of the
    // screen windows may cover, and this window's size.
    virtual ScreenArea MainWindowArea() const = 0;
    virtual ScreenArea WorkArea() const = 0;
    virtual ScreenArea WindowArea() const = 0;
    // Puts the window's outer top-left corner there when it is shown.
    virtual void MoveTo(int left, int top) = 0;
    // The phrase exactly as typed.
    virtual std::string PhraseText() const = 0;

    virtual void ClearRows() = 0;
    // Inserts rows, each at its index in the list as it stands when that row goes in, all at
    // once (a list of thousands grows in a few steps, not row by row).
    virtual void InsertRows(const std::vector<std::pair<std::size_t, PhraseListEntry>>& rows) = 0;
    virtual void SelectRow(std::size_t index) = 0;

    virtual void SetCountText(const std::string& text) = 0;
    virtual void SetStopEnabled(bool enabled) = 0;
};

// The thread that runs the windows. Work done on another thread hands its results over here.
class InterfaceThread {
public:
    virtual ~InterfaceThread() = default;
    // Runs `task` on the interface thread, later, in the order posted. Callable from any thread.
    virtual void Post(std::function<void()> task) = 0;
    // Runs `task` on the interface thread once `delay` has passed; a task still waiting is
    // dropped. From the interface thread only.
    virtual void PostAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

} // namespace vellumark::ui
