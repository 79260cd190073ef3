/*
 * Wraps read and write on a descriptor so that interrupted calls are retried and short writes
 * continued, and reports each failure as an errno value.
 */
#include "support/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace vellumark::support {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that took no bytes would otherwise loop for ever, so it ends the loop as EIO.
        if (put <= 0) {
            return put < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

ssize_t ReadSome(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize) {
    char piece[8192];
    for (;;) {
        const ssize_t got = ReadSome(fd, piece, sizeof piece);
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
        // Checked only after appending, so on EFBIG `bytes` may hold up to one 8192-byte piece
        // past maxSize.
        if (bytes.size() > maxSize) {
            return EFBIG;
        }
    }
}

} // namespace vellumark::support
