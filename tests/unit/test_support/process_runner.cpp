/*
 * Runs a child process for tests. It forks, points stdin at a file and stdout and stderr at pipes,
 * and execs with a merged environment. It then reads both pipes with poll until both reach end of
 * file, and reaps the child. The argument and environment arrays are built before fork, so the
 * child only needs open, dup2, chdir, exec and _exit. The parent closes its write ends before
 * reading, so end of file arrives once the child and its descendants close theirs.
 */
#include "test_support/process_runner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX defines environ but no standard header declares it.
extern char** environ;

namespace vellumark::testing {

namespace {

// Each open descriptor is set to -1 after closing, so calling this again, or on a pair that was
// never made, does nothing.
void ClosePair(int fds[2]) {
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) {
            ::close(fds[i]);
            fds[i] = -1;
        }
    }
}

// This process's environment with the extra entries set over it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnvironment) {
    // Extras come first. An inherited entry is added only when no extra sets its name, so extra
    // "LANG=C" hides an inherited "LANG=en".
    std::vector<std::string> entries(extraEnvironment);
    for (char** e = environ; *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        const std::string name(*e, eq ? static_cast<std::size_t>(eq - *e) : std::strlen(*e));
        bool replaced = false;
        for (const auto& extra : extraEnvironment) {
            // The name is matched together with its '=', so "PATH" does not match an extra
            // "PATHEXT=...".
            replaced = replaced || extra.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            entries.emplace_back(*e);
        }
    }
    return entries;
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                         const std::string& inputFile, const std::vector<std::string>& extraEnvironment) {
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // If the first pipe2 fails, outPipe is still -1s. If the second fails, only outPipe holds
    // descriptors and errPipe is still -1s. Both pipes are O_CLOEXEC, so only the dup2 copies at 1
    // and 2 survive exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        ClosePair(outPipe);
        throw std::runtime_error("cannot make pipes for a child process");
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        // execvpe takes non-const char pointers. These point into argv's strings, which outlive
        // the exec.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment(extraEnvironment);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (auto& entry : environment) {
        // entry.data() points into the local environment strings, which stay alive until the child
        // has exec'd.
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        ClosePair(outPipe);
        ClosePair(errPipe);
        throw std::runtime_error("cannot start " + argv.at(0));
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int input = ::open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY);
        // If the input file cannot be opened, the child keeps the parent's stdin.
        if (input >= 0) {
            ::dup2(input, 0);
        }
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // A folder that cannot be entered exits with 126. A failed exec exits with 127 just after.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Counts the pipes not yet at end of file. The loop ends when both are done.
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // A timeout of -1 waits with no limit. EINTR retries, and any other poll error leaves the
        // loop; the descriptors still open are closed below.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Closed pipes hold -1, which poll ignores. A revents of zero means nothing is ready
            // on that pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            // A hang-up also sets revents, and read then returns 0. End of file, or any error
            // other than EINTR, closes that pipe. EINTR keeps the pipe for the next poll.
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL (9), for example, reports 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace vellumark::testing
