/*
 * Reads, writes and replaces whole files through raw descriptors, and turns each failure into an
 * IoError naming the action and the path. FileReader opens only regular files, and ReadFileBytes
 * drains it until a read returns 0. FileWriter creates or truncates a file and writes through the
 * local WriteAll, which retries interrupted writes. FdCloser holds a descriptor while setup may
 * still throw, then hands it on with Release. ReplaceFileBytes writes a temporary file beside the
 * target, renames it over the target, and removes the temporary on any failure.
 */
#include "support/file_bytes.h"

#include "support/io_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::support {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw IoError(what + " " + path + ": " + std::strerror(error));
}

// Closes the descriptor when the scope ends, whatever path leaves it.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

FileReader::FileReader(const std::string& path) : path_(path) {
    // Non-blocking so that a FIFO at the path cannot hang the viewer; only regular files are read.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        Fail("Cannot open", path, errno);
    }
    // If fstat or the type check throws, the constructor never finishes and the destructor never
    // runs, so the closer closes the descriptor; Release on success leaves it with fd_.
    FdCloser closer(fd_);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        Fail("Cannot read", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory is reported as EISDIR; a FIFO, device or socket as EINVAL.
        Fail("Cannot open", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    closer.Release();
}

FileReader::~FileReader() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t FileReader::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            Fail("Cannot read", path_, errno);
        }
    }
}

std::string ReadFileBytes(const std::string& path) {
    FileReader reader(path);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t n = reader.Read(buffer, sizeof buffer)) {
        bytes.append(buffer, n);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FileWriter writer(path);
    writer.Write(bytes);
    // Called explicitly so that a failed close raises IoError; the destructor would drop that
    // error.
    writer.Close();
}

FileWriter::FileWriter(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        Fail("Cannot create", path, errno);
    }
}

FileWriter::~FileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) {
        throw IoError("Cannot write " + path_ + ": the file is closed");
    }
    WriteAll(fd_, bytes, path_);
}

void FileWriter::Truncate(std::uint64_t size) {
    if (fd_ < 0) {
        throw IoError("Cannot write " + path_ + ": the file is closed");
    }
    // The seek moves the write position to the new end, so the next Write does not leave a gap.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
        Fail("Cannot write", path_, errno);
    }
}

void FileWriter::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    // Cleared before closing, so neither the destructor nor a second Close touches the descriptor
    // again, even when close fails and throws.
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("Cannot write", path_, errno);
    }
}

void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills the six X's with a unique name in the target's directory, so the later rename
    // stays within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Fail("Cannot create", path, errno);
    }
    FdCloser closer(fd);
    try {
        // Sets exactly `mode` on the temporary file, whatever the umask or mkstemp's own 0600 left
        // it.
        if (::fchmod(fd, mode) != 0) {
            Fail("Cannot create", path, errno);
        }
        WriteAll(fd, bytes, path);
        // Released first so the closer does not close it again; a failed close means the bytes may
        // not be stored.
        if (::close(closer.Release()) != 0) {
            Fail("Cannot write", path, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            Fail("Cannot replace", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        // The temporary file is removed before the error goes on, so a failure leaves the original
        // untouched.
        throw;
    }
}

} // namespace vellumark::support
