/*
 * Turns SIGTERM, SIGINT and SIGHUP into one call on the UI thread. The signal handler keeps the
 * first signal in an atomic and writes a byte to a pipe. A GLib watch on the pipe's read end
 * drains the pipe and calls TakeRecordedSignal. The pipe and the recorded signal are process-wide.
 */
#include "termination_signals.h"

#include <glib-unix.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace vellumark::wx {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What a signal handler may touch is process-wide by nature: the recorded signal and the pipe.
std::atomic<int> receivedSignal{0};
int pipeEnds[2] = {-1, -1};

void RecordSignal(int signal) {
    // write may change errno, so it is put back for the code the signal interrupted.
    const int savedErrno = errno;
    int none = 0;
    // The swap succeeds only from 0, so only the first signal is kept.
    receivedSignal.compare_exchange_strong(none, signal);
    const char byte = 1;
    (void)!write(pipeEnds[1], &byte, 1); // a full pipe already holds a wake-up
    errno = savedErrno;
}

gboolean OnPipeReadable(gint fd, GIOCondition, gpointer self) {
    char drain[64];
    // Several signals may queue bytes before the watch runs; the non-blocking read stops once the
    // pipe is empty.
    while (read(fd, drain, sizeof(drain)) > 0) {
    }
    static_cast<TerminationSignals*>(self)->TakeRecordedSignal();
    return G_SOURCE_CONTINUE;
}

} // namespace

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use lock-free atomics");

TerminationSignals::TerminationSignals(Handler handler) : handler_(std::move(handler)) {
    // The pipe is made only once per process; O_NONBLOCK keeps both the handler's write and the
    // drain from blocking.
    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("Cannot make the pipe that carries termination signals.");
    }
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
    watch_ = g_unix_fd_add(pipeEnds[0], G_IO_IN, &OnPipeReadable, this);
}

TerminationSignals::~TerminationSignals() {
    if (watch_ != 0) {
        g_source_remove(watch_);
    }
}

int TerminationSignals::Received() {
    return receivedSignal.load();
}

void TerminationSignals::TakeRecordedSignal() {
    // handled_ makes later wake-ups do nothing.
    if (!handled_ && Received() != 0) {
        handled_ = true;
        handler_(Received());
    }
}

} // namespace vellumark::wx
