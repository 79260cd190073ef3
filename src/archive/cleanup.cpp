#include "archive/extract.h"
#include "archive/folder_chain.h"
#include "support/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace vellumark::archive {
namespace {

// An item's path below the root, split at '/': the folders, then the file's name (empty for a
// folder entry's item). Nothing for items outside the root or climbing out of it.
struct ItemPath {
    std::vector<std::string> folders;
    std::string fileName;
};

std::optional<ItemPath> SplitBelowRoot(const std::string& item, const std::string& root) {
    if (item.size() <= root.size() || item.compare(0, root.size(), root) != 0) {
        return std::nullopt;
    }
    ItemPath path;
    std::size_t begin = root.size();
    for (;;) {
        const std::size_t cut = item.find('/', begin);
        std::string component =
            item.substr(begin, cut == std::string::npos ? std::string::npos : cut - begin);
        if (component == "..") {
            return std::nullopt;
        }
        if (cut == std::string::npos) {
            path.fileName = std::move(component);
            return path;
        }
        if (!component.empty()) {
            path.folders.push_back(std::move(component));
        }
        begin = cut + 1;
    }
}

} // namespace

// Every failure is ignored: what cannot go stays, and the private folder that holds it is removed
// as a whole when the viewer ends.
void DeleteExtractedFiles(ExtractionState& state) {
    if (state.ExtractRoot.empty()) {
        return;
    }
    const std::string root = support::WithTrailingSlash(state.ExtractRoot);
    const support::UniqueFd rootFd = OpenRootFolder(root);
    if (!rootFd.Valid()) {
        return;
    }

    std::vector<ItemPath> items;
    for (const auto& item : state.ExtractedFileList) {
        if (auto path = SplitBelowRoot(item, root)) {
            items.push_back(std::move(*path));
        }
    }

    // Files first, so that each folder is empty when its turn comes unless something else is in it.
    for (const auto& item : items) {
        if (item.fileName.empty()) {
            continue;
        }
        const support::UniqueFd folder =
            EnterExistingFolders(rootFd.Get(), item.folders, item.folders.size());
        struct stat st {};
        if (folder.Valid() && ::fstatat(folder.Get(), item.fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(st.st_mode)) {
            ::unlinkat(folder.Get(), item.fileName.c_str(), 0);
        }
    }

    // Then each item's folder and those above it, up to the root. A folder that still holds a
    // subfolder when one item climbs through it is tried again by the items inside that subfolder,
    // after it has gone, so the order of the items does not matter.
    for (const auto& item : items) {
        for (std::size_t depth = item.folders.size(); depth > 0; --depth) {
            const support::UniqueFd parent = EnterExistingFolders(rootFd.Get(), item.folders, depth - 1);
            if (parent.Valid()) {
                ::unlinkat(parent.Get(), item.folders[depth - 1].c_str(), AT_REMOVEDIR);
            }
        }
    }
}

} // namespace vellumark::archive
