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

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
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

std::string ReadFileBytes(const std::string& path) {
    // Non-blocking so that a FIFO at the path cannot hang the viewer; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail("Cannot open", path, errno);
    }
    FdCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        Fail("Cannot read", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        Fail("Cannot open", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot read", path, errno);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FileWriter writer(path);
    writer.Write(bytes);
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

void FileWriter::Write(const std::string& bytes) {
    if (fd_ < 0) {
        throw IoError("Cannot write " + path_ + ": the file is closed");
    }
    WriteAll(fd_, bytes, path_);
}

void FileWriter::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("Cannot write", path_, errno);
    }
}

void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t newFileMode) {
    mode_t mode = newFileMode;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Fail("Cannot create", path, errno);
    }
    FdCloser closer(fd);
    try {
        if (::fchmod(fd, mode) != 0) {
            Fail("Cannot create", path, errno);
        }
        WriteAll(fd, bytes, path);
        if (::close(closer.Release()) != 0) {
            Fail("Cannot write", path, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            Fail("Cannot replace", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace vellumark::support
