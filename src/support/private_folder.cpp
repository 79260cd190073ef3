#include "support/private_folder.h"

#include "support/stale_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace vellumark::support {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsInUseMarker(std::string_view name) {
    return name == FolderInUseMarker || name == EarlierFolderInUseMarker;
}

// Removes `name` from the folder open as `folderFd`, whatever stands there by now, never following
// a link: a file or a link is unlinked; a folder is opened from its parent with O_NOFOLLOW, emptied
// through that descriptor and removed. `type` is what the folder's listing said it was (DT_UNKNOWN
// when the file system does not tell); what was swapped meanwhile is taken as it is found. False
// when a stop left the folder's content.
bool RemoveEntry(int folderFd, const char* name, unsigned char type, const std::function<bool()>& stop) {
    // Linux answers EISDIR (POSIX allows EPERM) for a folder: most entries are files, and this way
    // each takes one call.
    if (type != DT_DIR && (::unlinkat(folderFd, name, 0) == 0 || (errno != EISDIR && errno != EPERM))) {
        return true;
    }
    const int child = ::openat(folderFd, name, kFolderFlags);
    if (child < 0) {
        // A link or a file in the folder's place goes unfollowed; anything else that cannot be
        // entered stays.
        if (errno == ELOOP || errno == ENOTDIR) {
            ::unlinkat(folderFd, name, 0);
        }
        return true;
    }
    if (!EmptyFolderNoFollow(child, stop)) {
        return false;
    }
    ::unlinkat(folderFd, name, AT_REMOVEDIR);
    return true;
}

} // namespace

bool EmptyFolderNoFollow(int fd, const std::function<bool()>& stop) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return true;
    }
    // One walk: each entry goes as the listing meets it (Linux lists the rest all the same), so no
    // list of the names is kept, and each folder is entered once, from its parent's descriptor. The
    // walk holds one descriptor per level, and a book's names (258 bytes at most) have at most 129.
    const int dirFd = ::dirfd(dir);
    bool whole = true;
    std::vector<std::string> markers;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // A removal cut short (stopped, or the process killed) must leave a folder still marked as a
        // viewer's, or no later viewer would ever take it for a dead viewer's and finish the job.
        if (IsInUseMarker(name)) {
            markers.emplace_back(name);
            continue;
        }
        if ((stop && stop()) || !RemoveEntry(dirFd, entry->d_name, entry->d_type, stop)) {
            whole = false;
            break;
        }
    }
    for (const auto& marker : markers) {
        if (!whole || (stop && stop())) {
            whole = false;
            break;
        }
        RemoveEntry(dirFd, marker.c_str(), DT_UNKNOWN, stop);
    }
    ::closedir(dir);
    return whole;
}

std::string PrivateFolderBase() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : SystemTempFolder;
    // A relative TMPDIR is taken from the folder the viewer starts in, once: the viewer later
    // works inside the book's folder, where the same relative name would lead somewhere else and
    // the folders of killed viewers would never be found again.
    if (!base.starts_with('/')) {
        std::error_code error;
        const std::string current = std::filesystem::current_path(error).string();
        base = error || current.empty() ? std::string(SystemTempFolder)
                                        : (std::filesystem::path(current) / base).lexically_normal().string();
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

namespace {

// A new private folder under `base`, ending with '/'; empty (errno set) when none can be made.
std::string MakePrivateFolderIn(const std::string& base) {
    std::string folder = (base == "/" ? std::string() : base) + "/" + PrivateFolderPrefix + "XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    return folder + '/';
}

} // namespace

std::string WhyOthersControl(const std::string& folder) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
        return "cannot resolve " + folder + ": " + std::strerror(errno);
    }
    const uid_t user = ::geteuid();
    std::string path = resolved.get();
    for (;;) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return "cannot read " + path + ": " + std::strerror(errno);
        }
        if (info.st_uid != user && info.st_uid != 0) {
            return path + " belongs to another user";
        }
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
            return "others may rename what lies in " + path;
        }
        if (path == "/") {
            return {};
        }
        path = PrivateFolderParent(path);
        if (path.empty()) {
            return {};
        }
    }
}

std::string MakePrivateTempFolder() {
    std::string base = PrivateFolderBase();
    if (base != SystemTempFolder) {
        if (const std::string why = WhyOthersControl(base);
            !why.empty() && ::access(base.c_str(), F_OK) == 0) {
            std::fprintf(stderr, "vellumark: not using TMPDIR (%s): %s; using %s instead\n", base.c_str(),
                         why.c_str(), SystemTempFolder);
            base = SystemTempFolder;
        }
    }
    std::string folder = MakePrivateFolderIn(base);
    if (!folder.empty()) {
        return folder;
    }
    std::string problem = "Cannot make a private folder in " + base;
    if (base != SystemTempFolder) {
        const std::error_code first(errno, std::generic_category());
        folder = MakePrivateFolderIn(SystemTempFolder);
        if (!folder.empty()) {
            return folder;
        }
        problem += " (TMPDIR: " + first.message() + ") nor in " + SystemTempFolder;
    }
    throw std::system_error(errno, std::generic_category(), problem);
}

std::string PrivateFolderParent(const std::string& privateFolder) {
    std::string folder = privateFolder;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const auto slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : folder.substr(0, slash);
}

bool RemovePrivateFolder(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder == "/") {
        return false;
    }
    // The folder itself must be a real folder too: a link in its place is removed, not entered.
    const int fd = ::open(folder.c_str(), kFolderFlags);
    if (fd < 0) {
        if (errno == ENOENT) {
            return true;
        }
        return ::unlink(folder.c_str()) == 0;
    }
    EmptyFolderNoFollow(fd);
    return ::rmdir(folder.c_str()) == 0 || errno == ENOENT;
}

bool RemoveHeldPrivateFolder(const std::string& path, int held, const std::function<bool()>& stop) {
    struct stat folder {};
    if (held < 0 || ::fstat(held, &folder) != 0) {
        return RemovePrivateFolder(path);
    }
    // The walk closes the descriptor it is given; the caller's (and its lock) stays.
    const int walked = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (walked < 0 || !EmptyFolderNoFollow(walked, stop)) {
        return false;
    }
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    const std::string parent = PrivateFolderParent(name);
    name = name.substr(name.find_last_of('/') + 1);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        return false;
    }
    struct stat named {};
    const bool same = ::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      named.st_dev == folder.st_dev && named.st_ino == folder.st_ino;
    const bool removed = same && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    ::close(parentFd);
    return removed;
}

} // namespace vellumark::support
