#include "protect/copy_file.h"

#include "support/fd_io.h"
#include "support/files.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::protect {

namespace {

using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageKind;

constexpr const char* ErrorTitle = "Error";
constexpr const char* WarningTitle = "Warning";

// Opens the source for reading; -1 when it cannot be opened or is not a regular file. The open is
// non-blocking so that a FIFO cannot hang the viewer waiting for a writer.
int OpenSource(const std::string& source) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SameFile(int sourceFd, const std::string& destination) {
    struct stat sourceInfo {};
    struct stat destinationInfo {};
    return ::fstat(sourceFd, &sourceInfo) == 0 && ::stat(destination.c_str(), &destinationInfo) == 0 &&
           sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino;
}

} // namespace

bool CopyFileWithPrompts(const std::string& source, const std::string& destination, bool askBeforeReplace,
                         ui::MessageBoxService& boxes) {
    if (!support::FileExists(source)) {
        boxes.ShowMessage("File not Found\r\n" + source, ErrorTitle, MessageKind::Error, MessageButtons::Ok);
        return false;
    }
    if (askBeforeReplace && support::FileExists(destination)) {
        const auto answer = boxes.ShowMessage("File Exists\r\nReplace " + destination, WarningTitle,
                                              MessageKind::Warning, MessageButtons::YesNo);
        if (answer == MessageAnswer::No) {
            return false;
        }
    }

    int in = OpenSource(source);
    const std::string notFound = "File not found " + source + "\r\nPlease Insert Disk with file " + source;
    while (in < 0) {
        const auto answer =
            boxes.ShowMessage(notFound, WarningTitle, MessageKind::Warning, MessageButtons::AbortRetry);
        if (answer != MessageAnswer::Retry) {
            return false;
        }
        in = OpenSource(source);
    }

    // Creating the destination truncates it; were it the source itself, its bytes would be lost.
    // The destinations are the viewer's own files: a link standing in one's place is never written
    // through.
    const int out =
        SameFile(in, destination)
            ? -1
            : ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        boxes.ShowMessage("Error Opening " + destination, ErrorTitle, MessageKind::Error,
                          MessageButtons::Abort);
        return false;
    }

    std::array<char, CopyBufferSize> buffer{};
    bool ok = true;
    for (;;) {
        const ssize_t n = support::ReadSome(in, buffer.data(), buffer.size());
        if (n == 0) {
            break;
        }
        if (n < 0 ||
            support::WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n))) != 0) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // A failed close can be the first sign of a write that did not reach the disk.
    if (::close(out) != 0) {
        ok = false;
    }
    if (!ok) {
        boxes.ShowMessage("I/O Error\r\nReading " + source + "\r\nWritting " + destination + "\r\n",
                          ErrorTitle, MessageKind::Error, MessageButtons::Abort);
    }
    return ok;
}

} // namespace vellumark::protect
