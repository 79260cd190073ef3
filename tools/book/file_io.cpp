#include "file_io.h"

#include "tool_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vellumark::book {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.Release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileDescriptor::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void ReadWholeFile(const std::string& path, std::string& content) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
    }
    // The size is a hint only: a file that grows or shrinks meanwhile is read as it ends up.
    content.clear();
    content.reserve(static_cast<std::size_t>(info.st_size));
    constexpr std::size_t chunk = 1 << 20;
    for (;;) {
        const std::size_t used = content.size();
        content.resize(used + chunk);
        const ssize_t got = ::read(fd.Get(), content.data() + used, chunk);
        if (got < 0) {
            if (errno == EINTR) {
                content.resize(used);
                continue;
            }
            const int error = errno;
            content.clear();
            throw ToolError("cannot read " + path + ": " + ErrnoText(error));
        }
        content.resize(used + static_cast<std::size_t>(got));
        if (got == 0) {
            return;
        }
    }
}

OutputFile::OutputFile(FileDescriptor fd, std::string displayName)
    : fd_(std::move(fd)), displayName_(std::move(displayName)) {}

void OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ToolError("cannot write " + displayName_ + ": " + ErrnoText(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        size_ += static_cast<std::uint64_t>(put);
    }
}

void OutputFile::AppendFileContent(const std::string& path) {
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.IsOpen()) {
        throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
        }
        if (got == 0) {
            return;
        }
        Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

void OutputFile::Close() {
    if (::fsync(fd_.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        throw ToolError("cannot write " + displayName_ + ": " + ErrnoText(errno));
    }
    const int fd = fd_.Release();
    if (::close(fd) != 0) {
        throw ToolError("cannot write " + displayName_ + ": " + ErrnoText(errno));
    }
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) {
        throw ToolError("cannot resolve " + path + ": " + error.message());
    }
    return absolute.lexically_normal().string();
}

std::string OwnProgramFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw ToolError("cannot find the vellumark-book program itself: " + error.message());
    }
    return self.parent_path().string() + "/";
}

} // namespace vellumark::book
