/*
 * Wraps the process's current directory: reads it ending with '/', changes it while ignoring any
 * failure, and cuts a path back to its folder.
 */
#include "app/path_checks.h"
#include "support/paths.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace vellumark::app {

std::string CurrentDirectory() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error).string();
    if (error || folder.empty()) {
        return {};
    }
    return support::WithTrailingSlash(std::move(folder));
}

void ChangeDirectoryQuietly(const std::string& folder) {
    if (!folder.empty()) {
        [[maybe_unused]] const int ignored = ::chdir(folder.c_str());
    }
}

// For "/a/b.htm" the last '/' is at 2, giving "/a/"; a name with no '/' gives empty text.
std::string FolderPart(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace vellumark::app
