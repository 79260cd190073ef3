/*
 * Chooses and checks the private folder where one user's viewers meet. RuntimeFolderPath builds
 * the path from XDG_RUNTIME_DIR or the user id. PrepareRuntimeFolder makes the folder and rejects
 * anything but a folder the user owns with no group or other access. PrepareUsableRuntimeFolder
 * falls back to a folder under the home when the first cannot be used.
 */
#include "instance/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::instance {

std::string RuntimeFolderPath(const char* xdgRuntimeDir, uid_t uid) {
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') {
        std::string base = xdgRuntimeDir;
        // Trailing slashes are dropped: "/run/user/1000//" gives "/run/user/1000/vellumark", and
        // "/" gives "/vellumark".
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        return (base == "/" ? "" : base) + "/vellumark";
    }
    return "/tmp/vellumark-" + std::to_string(uid);
}

std::string DefaultRuntimeFolderPath() {
    return RuntimeFolderPath(std::getenv("XDG_RUNTIME_DIR"), geteuid());
}

void PrepareRuntimeFolder(const std::string& folder) {
    const auto fail = [&folder](const std::string& reason) {
        throw std::runtime_error("Cannot use the folder " + folder +
                                 " to find other running viewers: " + reason);
    };
    // EEXIST is let through because whatever already has the name is checked below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        fail(std::strerror(errno));
    }
    struct stat info {};
    // lstat: a symbolic link planted in a shared folder must not lead us somewhere else.
    if (lstat(folder.c_str(), &info) != 0) {
        fail(std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        fail("it is not a folder");
    }
    if (info.st_uid != geteuid()) {
        fail("it belongs to another user");
    }
    if ((info.st_mode & 077) != 0) {
        fail("other users have access to it");
    }
}

std::string FallbackRuntimeFolderPath(const char* xdgRuntimeDir, const std::string& home) {
    // There is no fallback when the XDG folder is set, or when the home is empty or relative.
    if ((xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') || home.empty() || home[0] != '/') {
        return {};
    }
    return (home == "/" ? "" : home) + "/.cache/vellumark/run";
}

std::string PrepareUsableRuntimeFolder(const std::string& folder, const std::string& fallback) {
    try {
        PrepareRuntimeFolder(folder);
        return folder;
    } catch (const std::runtime_error&) {
        if (fallback.empty()) {
            throw;
        }
    }
    // A folder under /tmp squatted by another user would otherwise cost the reader an error box at
    // every start: the home is the reader's own.
    for (std::size_t slash = fallback.find('/', 1); slash != std::string::npos;
         slash = fallback.find('/', slash + 1)) {
        // Failures are ignored here. For "/h/r/.cache/vellumark/run" this makes /h, /h/r,
        // /h/r/.cache and /h/r/.cache/vellumark, and PrepareRuntimeFolder then makes and checks
        // the last part.
        mkdir(fallback.substr(0, slash).c_str(), 0700);
    }
    PrepareRuntimeFolder(fallback);
    return fallback;
}

} // namespace vellumark::instance
