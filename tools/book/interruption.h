#pragma once

namespace vellumark::book {

// Ctrl+C (SIGINT) or a kill (SIGTERM) while the tool works. The handler only records the signal;
// long work asks Received() as it goes and stops, so that what the tool made (a scratch copy of a
// book) is removed on the way out, and the tool then ends as the signal would have ended it.
class Interruption {
public:
    // Catches the two signals for as long as the object lives.
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The first signal that arrived, or 0.
    static int Received();
    // Ends the process as the recorded signal does by default (status 128 + signal for a shell),
    // once the caller has cleaned up. Returns when no signal arrived.
    static void EndIfInterrupted();
};

} // namespace vellumark::book
