/*
 * Decides whether a name in the user's own folders holds a usable file, and opens it without
 * following a link or waiting. OpenOwnFile runs the checks and hands back either an open
 * descriptor or a reason. ReadOwnFile builds on it to read the whole file within the size bound.
 * RemovePlanted clears whatever stands at a name, and WarnIgnoredFile reports a refusal on
 * standard error.
 */
#include "support/own_files.h"

#include "support/fd_io.h"
#include "support/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vellumark::support {
namespace {

// Reached only for modes that are not regular files, so anything left unmatched is named a device.
std::string KindOf(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a device";
}

} // namespace

OwnFileCheck OpenOwnFile(const std::string& path, std::size_t maxSize) {
    OwnFileCheck check;
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is refused below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) {
        // O_NOFOLLOW makes a link at the name fail with ELOOP; a missing name or folder leaves no
        // refusal.
        if (errno == ELOOP) {
            check.refusal = "it is a symbolic link";
        } else if (errno != ENOENT && errno != ENOTDIR) {
            check.refusal = std::strerror(errno);
        }
        return check;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        check.refusal = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        check.refusal = "it is " + KindOf(info.st_mode) + ", not a file";
    } else if (info.st_uid != ::geteuid()) {
        check.refusal = "it belongs to another user";
    } else if (static_cast<std::size_t>(info.st_size) > maxSize) {
        check.refusal = "it is larger than " + std::to_string(maxSize) + " bytes";
    } else {
        // Reads from here on wait as reads of a regular file do.
        ::fcntl(fd.Get(), F_SETFL, O_RDONLY);
        check.fd = std::move(fd);
    }
    return check;
}

std::optional<std::string> ReadOwnFile(const std::string& path, std::size_t maxSize, std::string* refusal) {
    OwnFileCheck check = OpenOwnFile(path, maxSize);
    if (refusal != nullptr) {
        *refusal = check.refusal;
    }
    if (!check.fd.Valid()) {
        return std::nullopt;
    }
    std::string bytes;
    const int error = ReadToEnd(check.fd.Get(), bytes, maxSize);
    if (error == 0) {
        return bytes;
    }
    // EFBIG gets the same wording as the open-time size refusal.
    if (refusal != nullptr) {
        *refusal =
            error == EFBIG ? "it is larger than " + std::to_string(maxSize) + " bytes" : std::strerror(error);
    }
    return std::nullopt;
}

bool RemovePlanted(const std::string& path) {
    // A name already gone counts as success; unlink on a folder reports EISDIR or EPERM, so only
    // those go on to empty and remove it.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        return true;
    }
    if (errno != EISDIR && errno != EPERM) {
        return false;
    }
    // O_NOFOLLOW keeps a link from being opened here, so only a real folder is emptied.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    EmptyFolderNoFollow(folder);
    return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

void WarnIgnoredFile(const std::string& path, const std::string& refusal) {
    std::fprintf(stderr, "vellumark: ignoring %s: %s\n", path.c_str(), refusal.c_str());
}

} // namespace vellumark::support
