/*
 * Walks folder chains below a root one name at a time, each folder opened relative to the last
 * through a descriptor, with links and non-folders refused at every step; each walk first reopens
 * the root as "." so the caller keeps its own descriptor.
 */
#include "archive/folder_chain.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vellumark::archive {
namespace {

// O_NOFOLLOW makes openat fail on a symbolic link, and O_DIRECTORY makes it fail on anything not a
// folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

support::UniqueFd MakeAndEnterFolders(int rootFd, const std::vector<std::string>& folders) {
    support::UniqueFd current(::openat(rootFd, ".", kFolderFlags));
    for (const auto& folder : folders) {
        if (!current.Valid()) {
            break;
        }
        // An existing folder is entered as it is; mkdirat never follows a link in the last component.
        ::mkdirat(current.Get(), folder.c_str(), 0777);
        support::UniqueFd next(::openat(current.Get(), folder.c_str(), kFolderFlags));
        if (next.Valid()) {
            current = std::move(next);
        }
    }
    return current;
}

support::UniqueFd EnterExistingFolders(int rootFd, const std::vector<std::string>& folders,
                                       std::size_t count) {
    support::UniqueFd current(::openat(rootFd, ".", kFolderFlags));
    for (std::size_t i = 0; i < count && i < folders.size() && current.Valid(); ++i) {
        // Once an open fails, the invalid descriptor ends the loop and is returned.
        current = support::UniqueFd(::openat(current.Get(), folders[i].c_str(), kFolderFlags));
    }
    return current;
}

support::UniqueFd OpenRootFolder(const std::string& path) {
    return support::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace vellumark::archive
