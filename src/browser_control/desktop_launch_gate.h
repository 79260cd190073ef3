#pragma once

#include <string>

namespace vellumark::browser_control {

// Which addresses for the desktop's handlers (mailto:, tel:, any scheme the view cannot show) are
// handed to the desktop. Each hand-over starts another program, so a page must never start one on
// its own: a script adding hidden frames with such addresses, or sending its frames or itself to
// them, would start the handler again and again without the reader doing anything.
//
// So an address goes to the desktop only when the engine says its navigation follows a gesture of
// the reader's (a click, a key) and the reader has pressed a mouse button or a key in the page
// since the last address handed over: one hand-over per act of the reader, the rest refused.
class DesktopLaunchGate {
public:
    // The reader pressed a mouse button or a key in the page.
    void ReaderActed() { readerActed_ = true; }

    // The engine is deciding on a navigation to `uri`, which `userGesture` says follows a gesture
    // of the reader's or not. Told before the navigation is announced.
    void EngineDeciding(const std::string& uri, bool userGesture);

    // A navigation to `uri`, an address for the desktop, was announced: true when it may be handed
    // to the desktop (it is then counted against the reader's act).
    bool MayHandOver(const std::string& uri);

private:
    bool readerActed_ = false;
    // The address the engine last said follows a gesture of the reader's; empty when none.
    std::string gestureUri_;
};

} // namespace vellumark::browser_control
