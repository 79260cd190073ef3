#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vellumark::support {

// Reading and writing a descriptor through interrupted calls and short transfers. Each answers
// with an errno value rather than throwing, so that every caller reports a failure its own way.

// Writes all of `bytes`. 0 once written; otherwise the errno of the write that failed (EIO for a
// write that took nothing).
int WriteAll(int fd, std::string_view bytes);

// One read of up to `size` bytes, retried while interrupted: the count, 0 at the end, or -1 with
// errno set.
ssize_t ReadSome(int fd, void* buffer, std::size_t size);

// Appends everything left to read to `bytes`. 0 at the end; the errno of a failed read; EFBIG as
// soon as `bytes` grows past `maxSize` (a file that grew since it was checked is not read on for
// ever).
int ReadToEnd(int fd, std::string& bytes, std::size_t maxSize);

} // namespace vellumark::support
