#include "support/private_folder.h"

#include "support/stale_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace vellumark::support {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

bool EmptyFolderNoFollow(int fd, const std::function<bool()>& stop) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return true;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    // A removal cut short (stopped, or the process killed) must leave a folder still marked as a
    // viewer's, or no later viewer would ever take it for a dead viewer's and finish the job.
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) {
        return name != FolderInUseMarker && name != EarlierFolderInUseMarker;
    });
    const int dirFd = ::dirfd(dir);
    bool whole = true;
    for (const auto& name : names) {
        if (stop && stop()) {
            whole = false;
            break;
        }
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(dirFd, name.c_str(), kFolderFlags);
            if (child >= 0 && !EmptyFolderNoFollow(child, stop)) {
                whole = false;
                break;
            }
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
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

std::string MakePrivateTempFolder() {
    const std::string base = PrivateFolderBase();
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

} // namespace vellumark::support
