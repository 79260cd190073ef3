#include "protect/page_hooks.h"

#include "protect/copy_file.h"
#include "protect/page_decrypt.h"
#include "protect/page_format.h"
#include "support/io_error.h"
#include "support/own_files.h"
#include "support/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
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

support::UniqueFd OpenFolder(const std::string& folder) {
    return support::UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

PageNavigationHooks::PageNavigationHooks(ui::MessageBoxService& boxes, ui::InputBoxService& inputs,
                                         std::string extractionFolder, std::string backupFolder,
                                         std::string passwordStorePath, DecryptProgress progress,
                                         SteadyClock clock)
    : boxes_(boxes), passwords_(boxes, inputs, std::move(passwordStorePath)),
      extractionFolder_(std::move(extractionFolder)),
      backupFolder_(support::WithTrailingSlash(std::move(backupFolder))), progress_(std::move(progress)),
      clock_(clock ? std::move(clock) : SteadyClock([] { return std::chrono::steady_clock::now(); })),
      backupFolderFd_(OpenFolder(backupFolder_)) {}

int PageNavigationHooks::BackupFolderFd() const {
    // The backups are made and removed through the folder as it was first opened: a link put in
    // its place later, or in the place of a backup's name, never leads a write elsewhere.
    if (!backupFolderFd_.Valid()) {
        backupFolderFd_ = OpenFolder(backupFolder_);
    }
    return backupFolderFd_.Get();
}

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
        resolved = support::WithTrailingSlash(parent) + path.substr(slash + 1);
    }
    const std::string inside = support::WithTrailingSlash(folder);
    if (resolved.size() <= inside.size() || resolved.compare(0, inside.size(), inside) != 0) {
        return {};
    }
    return resolved;
}

std::string PageNavigationHooks::FreeBackupName() const {
    std::set<std::string> inUse;
    for (const auto& [page, pending] : pending_) {
        inUse.insert(pending.backupName);
    }
    for (unsigned slot = 0;; ++slot) {
        std::string name = slot == 0 ? std::string(PageBackupFileName) : "$" + std::to_string(slot) + ".$";
        if (inUse.count(name) == 0) {
            return name;
        }
    }
}

bool PageNavigationHooks::BackUp(const std::string& page, const std::string& backupName) {
    // Whatever stands at the name (an earlier backup, or anything put there, a folder included)
    // goes first; the backup is then made new, never written through what was there.
    if (::unlinkat(BackupFolderFd(), backupName.c_str(), 0) != 0 && errno != ENOENT) {
        support::RemovePlanted(backupFolder_ + backupName);
    }
    // The page's stored bytes become the backup by a second name: nothing is copied, however large
    // the page. The displayable text then replaces the page's own name, and the backup goes back
    // under it by a rename. Only a plain file is backed up so; anything else is for the copy to
    // refuse, with the reader told.
    struct stat info {};
    if (::stat(page.c_str(), &info) != 0 && errno == ENOENT) {
        boxes_.ShowMessage("File not Found\r\n" + page, "Error", ui::MessageKind::Error,
                           ui::MessageButtons::Ok);
        return false;
    }
    if (S_ISREG(info.st_mode) &&
        ::linkat(AT_FDCWD, page.c_str(), BackupFolderFd(), backupName.c_str(), 0) == 0) {
        return true;
    }
    // A file system without second names for a file, or a page that is not a plain file: a copy,
    // made with the reader told of every problem.
    return CopyFileWithPrompts(page, backupFolder_ + backupName, false, boxes_);
}

bool PageNavigationHooks::BeforeNavigate(const std::string& path) {
    const unsigned long navigation = ++navigations_;
    lastNavigation_[path] = navigation;
    if (!support::IsPageAddress(path)) {
        return true;
    }
    const std::string page = ResolveInsideExtractionFolder(path);
    if (page.empty()) {
        return true;
    }
    const auto found = pending_.find(page);
    if (found != pending_.end()) {
        Pending& entry = found->second;
        entry.navigation = navigation;
        ++entry.reads;
        if (entry.decrypting) {
            // Reached again from inside its own questions (a frame showing the same page): the
            // text being worked out serves this read too.
            return true;
        }
        // Still readable from an earlier navigation that was not read yet (a reload): the backup
        // already holds the stored bytes, and copying the page now would put the displayable text
        // in their place.
        try {
            MakeReadable(page, false);
        } catch (const DecryptStopped&) {
            // The viewer is ending: the page keeps what it holds, and goes back at shutdown.
        }
        return true;
    }
    const std::string backup = FreeBackupName();
    if (!BackUp(page, backup)) {
        // A page that is there is shown as stored. One that is missing (or that nothing can be
        // read from) was reported: the browser's own error page would replace the page the reader
        // was on, and leave its history with an entry that cannot be shown.
        struct stat info {};
        return ::stat(page.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    pending_[page] = Pending{backup, navigation, 1, false, std::nullopt};
    if (std::find(backupsWritten_.begin(), backupsWritten_.end(), backup) == backupsWritten_.end()) {
        backupsWritten_.push_back(backup);
    }
    try {
        MakeReadable(page, true);
    } catch (const DecryptStopped&) {
        // The viewer is ending: the page was left as stored.
    }
    return true;
}

void PageNavigationHooks::MakeReadable(const std::string& page, bool fresh) {
    std::string backup;
    {
        Pending& entry = pending_.at(page);
        entry.decrypting = true;
        backup = backupFolder_ + entry.backupName;
    }
    // The text goes to a file of its own and replaces the page in one step once it is complete:
    // whatever happens meanwhile (questions, nested events), the page file holds either its stored
    // bytes or its whole displayable text, never a mix.
    std::string text;
    try {
        text = NewWorkFile();
    } catch (...) {
        pending_.at(page).decrypting = false;
        throw;
    }
    DecryptOutcome outcome;
    try {
        outcome = DecryptPageFile(
            backup, text,
            [this](const std::string& password, const std::string& pageName) {
                return passwords_.CheckPagePassword(password, pageName);
            },
            progress_);
    } catch (...) {
        ::unlink(text.c_str());
        Pending& entry = pending_.at(page);
        entry.decrypting = false;
        if (fresh) {
            pending_.erase(page); // its file still holds the stored bytes
        }
        throw;
    }
    Pending& entry = pending_.at(page);
    entry.decrypting = false;
    if (outcome.unchanged && fresh) {
        // Shown as stored: there is nothing to put back.
        ::unlink(text.c_str());
        ::unlinkat(BackupFolderFd(), entry.backupName.c_str(), 0);
        pending_.erase(page);
        return;
    }
    struct stat info {};
    if (::stat(page.c_str(), &info) == 0) {
        ::chmod(text.c_str(), info.st_mode & 07777);
    }
    if (::rename(text.c_str(), page.c_str()) != 0) {
        const int error = errno;
        ::unlink(text.c_str());
        if (fresh) {
            pending_.erase(page);
        }
        throw support::IoError("Cannot replace " + page + ": " + std::strerror(error));
    }
    // The page's time counts from the first moment it became readable: a page visited again and
    // again before it went back (frames reloading it) gets no more time than one visit.
    Pending& shown = pending_.at(page);
    if (!shown.readableSince) {
        shown.readableSince = clock_();
    }
}

std::string PageNavigationHooks::NewWorkFile() const {
    // Made new in the folder as it was opened, with a name nothing else uses.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "$page." + std::to_string(::getpid()) + "." + std::to_string(++workFiles_);
        const int fd = ::openat(BackupFolderFd(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return backupFolder_ + name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw support::IoError("Cannot create a file in " + backupFolder_ + ": " + std::strerror(errno));
}

void PageNavigationHooks::DocumentParsed(const std::string& path) {
    if (!support::IsPageAddress(path)) {
        return;
    }
    const std::string page = ResolveInsideExtractionFolder(path);
    const auto found = pending_.find(page);
    if (page.empty() || found == pending_.end() || found->second.decrypting) {
        return;
    }
    if (found->second.reads > 1) {
        --found->second.reads; // another navigation made it readable and has not been read yet
        return;
    }
    Restore(page);
}

void PageNavigationHooks::LoadEnded(const std::string& path) {
    const auto started = lastNavigation_.find(path);
    if (started == lastNavigation_.end()) {
        return;
    }
    const unsigned long last = started->second;
    for (const auto& page : PendingPages()) {
        if (pending_.at(page).navigation <= last) {
            Restore(page);
        }
    }
}

void PageNavigationHooks::BrowserStarted() {
    if (!browserStarted_) {
        browserStarted_ = clock_();
    }
}

std::chrono::steady_clock::time_point
PageNavigationHooks::DueTime(std::chrono::steady_clock::time_point readableSince) const {
    const auto latest = readableSince + StartingBrowserLimit;
    if (!browserStarted_) {
        return latest;
    }
    return std::min(std::max(readableSince, *browserStarted_) + ReadablePageLimit, latest);
}

void PageNavigationHooks::RestoreOverdue() {
    const auto now = clock_();
    for (const auto& page : PendingPages()) {
        const auto found = pending_.find(page);
        if (found != pending_.end() && found->second.readableSince &&
            DueTime(*found->second.readableSince) <= now) {
            Restore(page);
        }
    }
}

std::optional<std::chrono::milliseconds> PageNavigationHooks::TimeToNextRestore() const {
    std::optional<std::chrono::steady_clock::time_point> earliest;
    for (const auto& [page, pending] : pending_) {
        if (!pending.decrypting && pending.readableSince) {
            const auto due = DueTime(*pending.readableSince);
            earliest = earliest ? std::min(*earliest, due) : due;
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    // Rounded up: a wake-up a little early would find nothing due yet.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(*earliest - clock_()),
                    std::chrono::milliseconds::zero());
}

void PageNavigationHooks::RestoreAllPending() {
    for (const auto& page : PendingPages()) {
        Restore(page);
    }
}

void PageNavigationHooks::Restore(const std::string& page) {
    const auto found = pending_.find(page);
    if (found == pending_.end() || found->second.decrypting) {
        // Its text is still being worked out: the restore that belongs to it comes later.
        return;
    }
    const std::string backup = found->second.backupName;
    // Forgotten even when the move back fails (its box has told the reader): the page then keeps
    // its displayable text, and its backup slot is free for the next page.
    pending_.erase(found);
    // The stored bytes replace the page in one step: a browser still reading the page (a large
    // one, put back on time) reads its displayable text to the end from the file it opened, never
    // stored bytes in the middle of it.
    struct stat info {};
    if (::stat(page.c_str(), &info) == 0) {
        ::fchmodat(BackupFolderFd(), backup.c_str(), info.st_mode & 07777, 0);
    }
    if (::renameat(BackupFolderFd(), backup.c_str(), AT_FDCWD, page.c_str()) != 0) {
        const int error = errno;
        boxes_.ShowMessage("Cannot put back " + page + ": " + std::strerror(error), "Error",
                           ui::MessageKind::Error, ui::MessageButtons::Ok);
    }
}

void PageNavigationHooks::DeleteBackups() {
    for (const auto& backup : backupsWritten_) {
        ::unlinkat(BackupFolderFd(), backup.c_str(), 0);
    }
    backupsWritten_.clear();
    pending_.clear();
}

std::vector<std::string> PageNavigationHooks::PendingPages() const {
    std::vector<std::pair<unsigned long, std::string>> ordered;
    for (const auto& [page, pending] : pending_) {
        ordered.emplace_back(pending.navigation, page);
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
