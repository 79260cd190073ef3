#pragma once

#include <functional>

namespace vellumark::wx {

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, a closing session). The signal handler only
// records the signal and writes a byte to a pipe; the GLib main context watches that pipe, so
// the handler given here runs on the UI thread in whatever loop is running at that moment:
// the main loop, a modal dialog's loop, a pop-up menu's. Once per process.
class TerminationSignals {
public:
    using Handler = std::function<void(int signal)>;

    // Installs the signal handlers; `handler` runs once, for the first signal.
    explicit TerminationSignals(Handler handler);
    // Stops the watch. The signals stay caught and recorded: what is left is the process's end.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal that arrived, or 0. Valid at any moment, before the handler has run too.
    static int Received();

    // The watch's end: runs the handler for a recorded signal (once).
    void TakeRecordedSignal();

private:
    Handler handler_;
    unsigned watch_ = 0;
    bool handled_ = false;
};

} // namespace vellumark::wx
