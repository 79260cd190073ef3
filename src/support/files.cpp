#include "support/files.h"

#include "support/fd_io.h"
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
    throw IoError(what + " " + path + ": " + std::strerror(error), error);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    if (const int error = support::WriteAll(fd, bytes); error != 0) {
        Fail("Cannot write", path, error);
    }
}

} // namespace

FileReader::FileReader(const std::string& path, ReadableFiles kinds) : path_(path) {
    // For regular files only, the open is non-blocking so that a FIFO at the path cannot hang the
    // viewer before it is refused; a pipe the caller asked for is opened as usual, to wait for its
    // writer.
    const int nonBlocking = kinds == ReadableFiles::RegularOnly ? O_NONBLOCK : 0;
    fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | nonBlocking));
    if (!fd_.Valid()) {
        Fail("Cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0) {
        Fail("Cannot read", path, errno);
    }
    if (kinds == ReadableFiles::RegularOnly && !S_ISREG(info.st_mode)) {
        Fail("Cannot open", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        sizeHint_ = static_cast<std::size_t>(info.st_size);
    }
}

std::size_t FileReader::Read(char* buffer, std::size_t size) {
    const ssize_t n = ReadSome(fd_.Get(), buffer, size);
    if (n < 0) {
        Fail("Cannot read", path_, errno);
    }
    return static_cast<std::size_t>(n);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    ReadFileBytes(path, bytes, ReadableFiles::RegularOnly);
    return bytes;
}

void ReadFileBytes(const std::string& path, std::string& bytes, ReadableFiles kinds) {
    bytes.clear();
    FileReader reader(path, kinds);
    bytes.reserve(reader.SizeHint());
    // Read straight into the string, a large piece at a time; the size is a hint only, so a file
    // that grows or shrinks meanwhile is read as it ends up.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + Piece);
        std::size_t got = 0;
        try {
            got = reader.Read(bytes.data() + used, Piece);
        } catch (...) {
            bytes.clear();
            throw;
        }
        bytes.resize(used + got);
        if (got == 0) {
            return;
        }
    }
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FileWriter writer(path);
    writer.Write(bytes);
    writer.Close();
}

FileWriter::FileWriter(const std::string& path) : path_(path) {
    // The viewer writes only files of its own: a link standing in one's place is never written
    // through, and a FIFO never keeps the open waiting.
    fd_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd_.Valid()) {
        struct stat info {};
        if (::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            fd_.Reset();
            Fail("Cannot create", path, EINVAL);
        }
        ::fcntl(fd_.Get(), F_SETFL, O_WRONLY);
    }
    if (!fd_.Valid()) {
        Fail("Cannot create", path, errno);
    }
}

void FileWriter::Write(std::string_view bytes) {
    if (!fd_.Valid()) {
        throw IoError("Cannot write " + path_ + ": the file is closed");
    }
    WriteAll(fd_.Get(), bytes, path_);
}

void FileWriter::Truncate(std::uint64_t size) {
    if (!fd_.Valid()) {
        throw IoError("Cannot write " + path_ + ": the file is closed");
    }
    if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0 ||
        ::lseek(fd_.Get(), static_cast<off_t>(size), SEEK_SET) < 0) {
        Fail("Cannot write", path_, errno);
    }
}

void FileWriter::Close() {
    if (!fd_.Valid()) {
        return;
    }
    if (::close(fd_.Release()) != 0) {
        Fail("Cannot write", path_, errno);
    }
}

void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Fail("Cannot create", path, errno);
    }
    UniqueFd closer(fd);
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
