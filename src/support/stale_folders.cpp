#include "support/stale_folders.h"

#include "support/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vellumark::support {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// mkdtemp replaces exactly six characters.
bool HasPrivateFolderName(std::string_view name) {
    const std::string_view prefix = PrivateFolderPrefix;
    return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::vector<std::string> FolderNames(int baseFd) {
    std::vector<std::string> names;
    // The listing closes the descriptor it reads from; the caller keeps its own.
    const int listed = ::fcntl(baseFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (HasPrivateFolderName(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

// The marker is looked at, never followed: a link there, wherever it leads, is no marker.
bool HasMarker(int folderFd, const char* name, uid_t user) {
    struct stat marker {};
    return ::fstatat(folderFd, name, &marker, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(marker.st_mode) &&
           marker.st_uid == user;
}

// Removes base/name when it is a dead viewer's folder. The lock taken here is held until the
// folder is gone, so two viewers starting together never work on the same folder, and a live
// viewer's lock keeps its folder out of reach.
bool RemoveIfStale(int baseFd, const std::string& name, uid_t user, const std::function<bool()>& stop) {
    struct stat seen {};
    if (::fstatat(baseFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) ||
        seen.st_uid != user) {
        return false;
    }
    UniqueFd folder(::openat(baseFd, name.c_str(), kFolderFlags));
    struct stat opened {};
    if (!folder.Valid() || ::fstat(folder.Get(), &opened) != 0 || !SameFile(seen, opened) ||
        opened.st_uid != user) {
        return false;
    }
    if (!HasMarker(folder.Get(), FolderInUseMarker, user) &&
        !HasMarker(folder.Get(), EarlierFolderInUseMarker, user)) {
        return false;
    }
    if (::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false; // its viewer still runs
    }
    // The walk closes the descriptor it is given; a duplicate keeps the lock held through it.
    const int walked = ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0);
    if (walked < 0) {
        return false;
    }
    // Stopped part-way, the folder keeps its marker (it goes last) for a later viewer to finish.
    return EmptyFolderNoFollow(walked, stop) && ::unlinkat(baseFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

UniqueFd MarkFolderInUse(const std::string& folder) {
    UniqueFd lock(::open(folder.c_str(), kFolderFlags));
    if (!lock.Valid() || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        return {};
    }
    // Written only once the lock is held: a folder with the marker and no lock is a dead viewer's.
    const UniqueFd marker(
        ::openat(lock.Get(), FolderInUseMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return lock;
}

std::vector<std::string> RemoveStaleViewerFolders(const std::string& base,
                                                  const std::function<bool()>& stop) {
    std::vector<std::string> removed;
    // TMPDIR itself may be a link, as it may be for mkdtemp; only what lies in it is never followed.
    const UniqueFd baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.Valid()) {
        return removed;
    }
    const uid_t user = ::geteuid();
    for (const auto& name : FolderNames(baseFd.Get())) {
        if (stop && stop()) {
            break;
        }
        if (RemoveIfStale(baseFd.Get(), name, user, stop)) {
            removed.push_back(name);
        }
    }
    return removed;
}

} // namespace vellumark::support
