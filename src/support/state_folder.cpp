/*
 * Works out, creates and checks the per-user folder that holds state between runs, and reads and
 * writes single files in it. StateFolder only computes the path. WriteStateFile runs
 * PrepareStateFolder before every replacement, so the folder is created and checked again each
 * time. ReadStateFile leaves every check on the file itself to ReadOwnFile.
 */
#include "support/state_folder.h"

#include "support/files.h"
#include "support/home_folder.h"
#include "support/io_error.h"
#include "support/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vellumark::support {
namespace {

// Gives messages such as "Cannot create the folder /a/b: " followed by the system's text for
// `error`, and keeps the errno value in the IoError.
[[noreturn]] void Fail(const std::string& what, const std::string& folder, int error) {
    throw IoError(what + " " + folder + ": " + std::strerror(error), error);
}

} // namespace

std::string StateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        std::string folder = state;
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        // A root "/" becomes empty so the result is "/vellumark", not "//vellumark"; "/tmp/s//" is
        // first trimmed to "/tmp/s".
        return (folder == "/" ? "" : folder) + "/vellumark";
    }
    const std::string home = HomeFolder();
    return (home == "/" ? "" : home) + "/.local/state/vellumark";
}

void PrepareStateFolder(const std::string& folder) {
    // Each missing folder on the way is made for the user alone, as the desktop's own are.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        // The search starts at index 1 so the leading root slash is skipped. For "/home/u/x" this
        // makes "/home" and then "/home/u", and an entry that already exists is left as it is.
        if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
            Fail("Cannot create the folder", folder.substr(0, slash), errno);
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail("Cannot create the folder", folder, errno);
    }
    struct stat info {};
    // lstat, not stat: a symbolic link is described as a link, fails S_ISDIR below and is refused
    // rather than followed.
    if (::lstat(folder.c_str(), &info) != 0) {
        Fail("Cannot read the folder", folder, errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw IoError("Not a folder of the user's own: " + folder);
    }
    // Only a folder with group or other bits set is changed, to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        Fail("Cannot restrict the folder", folder, errno);
    }
}

std::optional<std::string> ReadStateFile(const std::string& folder, const std::string& name,
                                         std::size_t maxSize) {
    // Empty inputs give nothing without touching the file system, instead of building a path such
    // as "/name".
    if (folder.empty() || name.empty()) {
        return std::nullopt;
    }
    const std::string path = folder + "/" + name;
    std::string refusal;
    auto bytes = ReadOwnFile(path, maxSize, &refusal);
    if (!refusal.empty()) {
        WarnIgnoredFile(path, refusal);
    }
    return bytes;
}

void WriteStateFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    PrepareStateFolder(folder);
    ReplaceFileBytes(folder + "/" + name, bytes, 0600);
}

} // namespace vellumark::support
