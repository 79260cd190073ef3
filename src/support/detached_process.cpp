#include "support/detached_process.h"

#include "support/io_error.h"
#include "support/unique_fd.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellumark::support {
namespace {

// Between fork and exec only async-signal-safe calls are made: the caller may run other threads.
[[noreturn]] void RunProgram(const char* program, char* const argv[], int reportFd) {
    // Descriptors this process did not mark close-on-exec (a library's, say) stay here.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(program, argv);
    const int error = errno;
    (void)!::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

void StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The program's own start is told through a pipe that exec closes: end of file means it runs,
    // an errno value that it could not be started.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw IoError("Cannot start " + program + ": " + std::strerror(errno), errno);
    }
    UniqueFd reading(ends[0]);
    UniqueFd writing(ends[1]);
    const pid_t middle = ::fork();
    if (middle < 0) {
        throw IoError("Cannot start " + program + ": " + std::strerror(errno), errno);
    }
    if (middle == 0) {
        // The program is started from a child that ends at once, so the system adopts it.
        const pid_t programPid = ::fork();
        if (programPid == 0) {
            RunProgram(program.c_str(), argv.data(), writing.Get());
        }
        ::_exit(programPid < 0 ? 1 : 0);
    }
    writing.Reset();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw IoError("Cannot start " + program + ": no process could be made", EAGAIN);
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(reading.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof error)) {
        throw IoError("Cannot start " + program + ": " + std::strerror(error), error);
    }
}

} // namespace vellumark::support
