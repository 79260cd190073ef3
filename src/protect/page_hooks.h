#pragma once

#include "protect/page_decrypt.h"
#include "protect/page_password.h"
#include "support/unique_fd.h"
#include "ui/input_box.h"
#include "ui/message_box.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::protect {

// The name of the first page backup in the backup folder; further backups, for pages still
// pending at the same time, are named "$1.$", "$2.$", ...
inline constexpr std::string_view PageBackupFileName = "$.$";

// The longest a page stays readable on disk after its displayable text was handed to the browser,
// whatever the page does: a frame removed or sent elsewhere before its document was parsed never
// reports it, and a script that never returns keeps the browser from reporting anything. A running
// browser opens the file within milliseconds of the hand-over, and a page put back later is read
// whole from the file it opened (the stored bytes replace the page file, never rewrite it), so this
// only has to cover the browser's start of the read on a busy machine.
inline constexpr std::chrono::milliseconds ReadablePageLimit{1000};
// Until the browser has committed its first document it is still starting (its engine's processes
// take a second or more on a busy machine), so pages handed over before then get their time from
// that first commit; never more than this after their hand-over all the same.
inline constexpr std::chrono::milliseconds StartingBrowserLimit{10000};

// The time now, as the hooks see it (tests pass a clock of their own).
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// The browser's navigation hooks for protected pages, called with local paths (the browser layer
// turns file: addresses into paths; no other address is ever a page of the book).
//
// Before a page loads, its stored bytes are kept in a backup (a second name of the page's own file,
// so nothing is copied) and its displayable text (decrypted, password comments answered) replaces
// the page file; once the browser has read it, the backup goes back under the page's name. Each page still
// waiting for its restore keeps a backup of its own, so frames and overlapping navigations each get their own
// bytes back. Only files inside the extraction folder are ever rewritten; a page elsewhere is shown as stored
// and never touched.
//
// The displayable text is worked out in full (questions answered) before the page file changes,
// and a page whose text is being worked out is never restored: the questions run nested event
// loops in which the browser's other events arrive.
//
// The browser's reports are a help, not a condition: every page also goes back once it has been
// readable for ReadablePageLimit (RestoreOverdue, when the caller's timer says so), counted from
// the first moment it became readable, however often it is visited again meanwhile.
class PageNavigationHooks {
public:
    // `extractionFolder`: the private folder of extracted pages. `backupFolder`: where the backups
    // go (the private folder). `passwordStorePath`: the remembered-password file. `progress`: called
    // now and then while a large page is decrypted. `clock`: the time now (the steady clock unless
    // given).
    PageNavigationHooks(ui::MessageBoxService& boxes, ui::InputBoxService& inputs,
                        std::string extractionFolder, std::string backupFolder, std::string passwordStorePath,
                        DecryptProgress progress = {}, SteadyClock clock = {});

    // Before the browser reads `path` (the main frame and every frame alike: each navigation is
    // remembered so that the end of its load can be told apart from others).
    // A page is backed up and its displayable text written. A failed backup copy leaves the page
    // alone. support::IoError from the decryption leaves this call with the page file untouched.
    // Returns false for a page of the book that is missing or no regular file (the reader has been
    // told "File not Found", or could not have it opened): the browser has nothing to read, and
    // stays where it was.
    bool BeforeNavigate(const std::string& path);

    // The browser has parsed the page at `path` (in some frame): it has read the file, so its stored
    // bytes go back once every navigation that made it readable has been read.
    void DocumentParsed(const std::string& path);

    // The main document's load of `path` ended (finished or failed). Only pages made readable
    // no later than that load's own navigation are restored: a newer navigation's page has not been
    // read yet. A load the hooks never saw start restores nothing.
    void LoadEnded(const std::string& path);

    // The browser has committed a main document of the book: it is running and reads the files
    // handed to it. Only the first call counts.
    void BrowserStarted();

    // Restores every page that has been readable for its time or longer: ReadablePageLimit, counted
    // from the later of its hand-over and the browser's start (see StartingBrowserLimit).
    void RestoreOverdue();
    // How long until the next pending page is overdue (zero when one already is); nothing when no
    // page waits for its time. A page whose text is still being worked out gets its time once the
    // text is in place, so callers ask again after each BeforeNavigate.
    std::optional<std::chrono::milliseconds> TimeToNextRestore() const;

    // Restores every pending page (at shutdown).
    void RestoreAllPending();

    // Deletes every backup file this object wrote (at shutdown, after RestoreAllPending).
    void DeleteBackups();

    // The pages whose stored bytes are still in a backup, in the order they were last navigated to.
    std::vector<std::string> PendingPages() const;

private:
    struct Pending {
        std::string backupName;       // in the backup folder
        unsigned long navigation = 0; // the latest navigation that made the page readable
        unsigned reads = 0;           // navigations that made it readable and were not yet read
        bool decrypting = false;
        // When its displayable text was first put in place; nothing while it is being worked out.
        std::optional<std::chrono::steady_clock::time_point> readableSince;
    };

    std::string ResolveInsideExtractionFolder(const std::string& path) const;
    std::string FreeBackupName() const;
    // Makes the backup `backupName` hold the page's stored bytes; false (the reader told why) when
    // it cannot.
    bool BackUp(const std::string& page, const std::string& backupName);
    // A new empty file in the backup folder, on the page files' file system, for a page's next
    // bytes; throws support::IoError when none can be made.
    std::string NewWorkFile() const;
    // When a readable page is due back.
    std::chrono::steady_clock::time_point DueTime(std::chrono::steady_clock::time_point readableSince) const;
    void MakeReadable(const std::string& page, bool fresh);
    void Restore(const std::string& pagePath);

    ui::MessageBoxService& boxes_;
    PagePasswordChecker passwords_;
    std::string extractionFolder_;
    std::string backupFolder_;
    DecryptProgress progress_;
    SteadyClock clock_;
    std::optional<std::chrono::steady_clock::time_point> browserStarted_;
    std::map<std::string, Pending> pending_; // by the page's resolved path
    // The backup folder, opened once (BackupFolderFd).
    int BackupFolderFd() const;
    mutable support::UniqueFd backupFolderFd_;
    mutable unsigned long workFiles_ = 0;
    std::vector<std::string> backupsWritten_;             // names in the backup folder
    std::map<std::string, unsigned long> lastNavigation_; // by path as the browser gave it
    unsigned long navigations_ = 0;
};

} // namespace vellumark::protect
