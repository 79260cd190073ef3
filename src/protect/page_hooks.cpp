#include "protect/page_hooks.h"

#include "protect/page_decrypt.h"
#include "protect/page_format.h"
#include "support/copy_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace vellumark::protect {

namespace {

// The path with every symbolic link and "." or ".." resolved; empty when it cannot be resolved.
std::string RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

PageNavigationHooks::PageNavigationHooks(ui::MessageBoxService& boxes, ui::InputBoxService& inputs,
                                         std::string extractionFolder, std::string backupFolder,
                                         std::string passwordStorePath)
    : boxes_(boxes), passwords_(boxes, inputs, std::move(passwordStorePath)),
      extractionFolder_(std::move(extractionFolder)),
      backupFolder_(WithTrailingSlash(std::move(backupFolder))) {}

std::string PageNavigationHooks::ResolveInsideExtractionFolder(const std::string& path) const {
    const std::string folder = RealPath(extractionFolder_);
    if (folder.empty() || path.empty()) {
        return {};
    }
    std::string resolved = RealPath(path);
    if (resolved.empty()) {
        // A page that is missing still belongs to the book when its folder does; the copy then
        // tells the reader it was not found.
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash + 1 == path.size()) {
            return {};
        }
        const std::string parent = RealPath(slash == 0 ? "/" : path.substr(0, slash));
        if (parent.empty()) {
            return {};
        }
        resolved = WithTrailingSlash(parent) + path.substr(slash + 1);
    }
    const std::string inside = WithTrailingSlash(folder);
    if (resolved.size() <= inside.size() || resolved.compare(0, inside.size(), inside) != 0) {
        return {};
    }
    return resolved;
}

std::string PageNavigationHooks::FreeBackupPath() const {
    std::set<std::string> inUse;
    for (const auto& [page, pending] : pending_) {
        inUse.insert(pending.backupPath);
    }
    for (unsigned slot = 0;; ++slot) {
        const std::string name =
            slot == 0 ? std::string(PageBackupFileName) : "$" + std::to_string(slot) + ".$";
        std::string path = backupFolder_ + name;
        if (inUse.count(path) == 0) {
            return path;
        }
    }
}

void PageNavigationHooks::WebBrowser_V11BeforeNavigate(const std::string& path) {
    if (!IsPageAddress(path)) {
        return;
    }
    const std::string page = ResolveInsideExtractionFolder(path);
    if (page.empty()) {
        return;
    }
    std::string backup;
    if (const auto found = pending_.find(page); found != pending_.end()) {
        // Still showing its displayable text (a reload, or a jump within the page before it
        // finished loading): the backup already holds the stored bytes, and copying the page now
        // would put the displayable text in their place.
        backup = found->second.backupPath;
    } else {
        backup = FreeBackupPath();
        if (!support::CopyFileWithPrompts(page, backup, false, boxes_)) {
            return;
        }
        pending_[page] = Pending{backup, nextOrder_++};
        if (std::find(backupsWritten_.begin(), backupsWritten_.end(), backup) == backupsWritten_.end()) {
            backupsWritten_.push_back(backup);
        }
    }
    DecryptPageFile(backup, page, [this](const std::string& password, const std::string& pageName) {
        return passwords_.CheckPagePassword(password, pageName);
    });
}

void PageNavigationHooks::WebBrowser_V11NavigateComplete(const std::string& path) {
    if (!IsPageAddress(path)) {
        return;
    }
    const std::string page = ResolveInsideExtractionFolder(path);
    if (!page.empty() && pending_.count(page) != 0) {
        Restore(page);
    }
}

void PageNavigationHooks::RestoreAllPending() {
    for (const auto& page : PendingPages()) {
        Restore(page);
    }
}

void PageNavigationHooks::Restore(const std::string& page) {
    const auto found = pending_.find(page);
    if (found == pending_.end()) {
        return;
    }
    const std::string backup = found->second.backupPath;
    // Forgotten even when the copy back fails (its box has told the reader): the page then keeps
    // its displayable text, and its backup slot is free for the next page.
    pending_.erase(found);
    support::CopyFileWithPrompts(backup, page, false, boxes_);
}

void PageNavigationHooks::DeleteBackups() {
    for (const auto& backup : backupsWritten_) {
        ::unlink(backup.c_str());
    }
    backupsWritten_.clear();
    pending_.clear();
}

std::vector<std::string> PageNavigationHooks::PendingPages() const {
    std::vector<std::pair<unsigned long, std::string>> ordered;
    for (const auto& [page, pending] : pending_) {
        ordered.emplace_back(pending.order, page);
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> pages;
    pages.reserve(ordered.size());
    for (auto& [order, page] : ordered) {
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace vellumark::protect
