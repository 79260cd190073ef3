/*
 * Returns the running program's path from /proc/self/exe, or empty when the link can't be read.
 */
#include "archive/extract.h"

#include <unistd.h>

namespace vellumark::archive {

std::string ProgramOwnPath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
        if (got < 0) {
            return {};
        }
        // readlink neither terminates nor reports cutting, so only a result shorter than the
        // buffer is known whole.
        if (static_cast<std::size_t>(got) < path.size()) {
            path.resize(static_cast<std::size_t>(got));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace vellumark::archive
