/*
 * Picks a file dialog's starting folder: the last used folder when it is absolute and outside the
 * private folder, otherwise the home folder.
 */
#include "app/dialog_folder.h"
#include "support/paths.h"

namespace vellumark::app {
namespace {

// `privateFolder` ends with '/'; the folder itself is often named without it.
bool IsInside(const std::string& folder, const std::string& privateFolder) {
    // With no private folder nothing counts as inside; a zero-length compare would otherwise match
    // every folder.
    if (privateFolder.empty()) {
        return false;
    }
    // The added slash lets the private folder itself match ("/tmp/p" becomes "/tmp/p/"), while the
    // sibling "/tmp/pq" does not.
    const std::string withSlash = support::WithTrailingSlash(folder);
    return withSlash.compare(0, privateFolder.size(), privateFolder) == 0;
}

} // namespace

std::string DialogStartFolder(const std::string& lastUsedFolder, const std::string& homeFolder,
                              const std::string& privateFolder) {
    if (!lastUsedFolder.empty() && lastUsedFolder.front() == '/' &&
        !IsInside(lastUsedFolder, privateFolder)) {
        return lastUsedFolder;
    }
    return homeFolder;
}

} // namespace vellumark::app
