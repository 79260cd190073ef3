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

} // namespace vellumark::instance
