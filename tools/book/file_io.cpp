/*
 * Wraps file reading and writing for the book tool so that every failure becomes a ToolError
 * carrying the path or display name and the system's reason text. OutputFile owns a descriptor and
 * counts the bytes that Write hands over. AppendFileContent streams another file through that same
 * Write, and Close must be called at the end because it syncs the data before closing.
 * AbsolutePath and OwnProgramFolder give path strings that the rest of the tool joins names onto.
 */
#include "file_io.h"

#include "archive/extract.h"
#include "support/fd_io.h"
#include "support/files.h"
#include "support/io_error.h"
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

void ReadWholeFile(const std::string& path, std::string& content) {
    try {
        support::ReadFileBytes(path, content, support::ReadableFiles::AnyKind);
    } catch (const support::IoError& error) {
        throw ToolError("cannot read " + path + ": " + ErrnoText(error.Error()));
    }
}

OutputFile::OutputFile(support::UniqueFd fd, std::string displayName)
    : fd_(std::move(fd)), displayName_(std::move(displayName)) {}

void OutputFile::Write(std::string_view bytes) {
    if (const int error = support::WriteAll(fd_.Get(), bytes); error != 0) {
        throw ToolError("cannot write " + displayName_ + ": " + ErrnoText(error));
    }
    // size_ grows only after WriteAll reports success, so Size() counts only bytes fully handed
    // over; a failed write throws and leaves it unchanged.
    size_ += bytes.size();
}

void OutputFile::AppendFileContent(const std::string& path) {
    support::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid()) {
        throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
    }
    // The 1 << 20 = 1048576-byte buffer is reused for each read, and each chunk is written before
    // the next read.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = support::ReadSome(in.Get(), buffer.data(), buffer.size());
        if (got < 0) {
            throw ToolError("cannot read " + path + ": " + ErrnoText(errno));
        }
        // A read of 0 bytes is end of file; the input descriptor in `in` is closed as it leaves
        // scope, also when one of the throws above is taken.
        if (got == 0) {
            return;
        }
        Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

void OutputFile::Close() {
    // EINVAL and EROFS say the descriptor cannot be synced, as with a pipe or a read-only file
    // system, not that data was lost, so only other errors stop the close.
    if (::fsync(fd_.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        throw ToolError("cannot write " + displayName_ + ": " + ErrnoText(errno));
    }
    // The descriptor is taken out of fd_ and closed here, so that a failing close can be reported
    // as an incomplete file.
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
    const std::string self = archive::ProgramOwnPath();
    if (self.empty()) {
        throw ToolError("cannot find the vellumark-book program itself: " + ErrnoText(errno));
    }
    // The trailing '/' lets callers append a file name directly; for a program at
    // /opt/vm/bin/vellumark-book this gives /opt/vm/bin/.
    return std::filesystem::path(self).parent_path().string() + "/";
}

} // namespace vellumark::book
