/*
 * Records the first SIGINT or SIGTERM in a process-wide flag while an Interruption object lives,
 * so that work can poll for it. Later it re-raises that signal with the default action to end the
 * process.
 */
#include "interruption.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace vellumark::book {
namespace {

// Written by the signal handler only, read by the tool's work.
volatile std::sig_atomic_t received = 0;

extern "C" void Record(int signal) {
    if (received == 0) {
        // Only the first signal is kept; a second Ctrl+C does not replace it.
        received = signal;
    }
}

constexpr int kCaught[] = {SIGINT, SIGTERM};

} // namespace

Interruption::Interruption() {
    for (const int signal : kCaught) {
        struct sigaction action {};
        action.sa_handler = Record;
        // sa_flags stays 0 (no SA_RESTART), so a blocking call may return early with EINTR.
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

Interruption::~Interruption() {
    for (const int signal : kCaught) {
        std::signal(signal, SIG_DFL);
    }
}

int Interruption::Received() {
    return received;
}

void Interruption::EndIfInterrupted() {
    if (const int signal = received; signal != 0) {
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        // Reached only if raise returned; 128 + signal gives, for example, 130 for SIGINT (2).
        std::_Exit(128 + signal);
    }
}

} // namespace vellumark::book
