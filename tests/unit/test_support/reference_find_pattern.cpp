/*
 * Reference version of the pattern search. It reads the file in 255-byte windows and returns the
 * file offset of the nth window that holds a match, or -1 if there is none, the file cannot be
 * opened or the pattern is out of range.
 */
#include "test_support/reference_find_pattern.h"

#include "support/text_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace vellumark::testing {

std::int64_t ReferenceFindPattern(const std::string& path, std::string pattern, std::int32_t n) {
    // The pattern must be 1 to 254 bytes, so each full window moves forward by at least one byte.
    if (pattern.empty() || pattern.size() >= 255) {
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    std::int32_t count = 0;
    std::int64_t start = 0;
    char window[255];
    for (;;) {
        const ssize_t r = ::read(fd, window, sizeof window);
        if (r <= 0) {
            break;
        }
        const std::string_view bytes(window, static_cast<std::size_t>(r));
        std::size_t p = bytes.find(pattern);
        if (p == std::string_view::npos) {
            pattern = support::AsciiLower(pattern);
            p = support::AsciiLower(bytes).find(pattern);
        }
        if (p != std::string_view::npos && ++count == n) {
            ::close(fd);
            return start + static_cast<std::int64_t>(p);
        }
        // With a 4-byte pattern, full windows start at 0, 251, 502 and so on. A short read is
        // taken as the end and moves start on by its length.
        if (r == 255) {
            start += 255 - static_cast<std::int64_t>(pattern.size());
            ::lseek(fd, start, SEEK_SET);
        } else {
            start += r;
        }
    }
    ::close(fd);
    return -1;
}

} // namespace vellumark::testing
