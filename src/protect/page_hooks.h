#pragma once

#include "protect/page_password.h"
#include "ui/input_box.h"
#include "ui/message_box.h"

#include <map>
#include <string>
#include <vector>

namespace vellumark::protect {

// The name of the first page backup in the backup folder; further backups, for pages still
// pending at the same time, are named "$1.$", "$2.$", ...
inline constexpr std::string_view PageBackupFileName = "$.$";

// The browser's navigation hooks for protected pages, called with local paths (the browser layer
// turns file:// addresses into paths and ignores other schemes).
//
// Before a page loads, its stored bytes are copied to a backup and its displayable text (decrypted,
// password comments answered) is written over the page file; once loaded, the stored bytes are
// copied back. Each page still waiting for its restore keeps a backup of its own, so frames and
// overlapping navigations each get their own bytes back. Only files inside the extraction folder
// are ever rewritten; a page elsewhere is shown as stored and never touched.
class PageNavigationHooks {
public:
    // `extractionFolder`: the private folder of extracted pages. `backupFolder`: where the backups
    // go (the private folder). `passwordStorePath`: the remembered-password file.
    PageNavigationHooks(ui::MessageBoxService& boxes, ui::InputBoxService& inputs,
                        std::string extractionFolder, std::string backupFolder,
                        std::string passwordStorePath);

    // Before the browser reads `path` (the main frame and every frame). Backs the page up and
    // writes its displayable text. A failed backup copy leaves the page alone. support::IoError from
    // the decryption or the password store leaves this call; the page stays pending and is
    // restored like any other.
    void WebBrowser_V11BeforeNavigate(const std::string& path);
    void WebBrowser_V11FrameBeforeNavigate(const std::string& path) { WebBrowser_V11BeforeNavigate(path); }

    // The page at `path` is loaded: its stored bytes go back. Nothing happens for a path with no
    // pending backup.
    void WebBrowser_V11NavigateComplete(const std::string& path);

    // Restores every pending page: for the main document's load-finished and load-error events and
    // at shutdown.
    void RestoreAllPending();

    // Deletes every backup file this object wrote (at shutdown, after RestoreAllPending).
    void DeleteBackups();

    // The pages whose stored bytes are still in a backup, in the order they were backed up.
    std::vector<std::string> PendingPages() const;

private:
    struct Pending {
        std::string backupPath;
        unsigned long order = 0;
    };

    std::string ResolveInsideExtractionFolder(const std::string& path) const;
    std::string FreeBackupPath() const;
    void Restore(const std::string& pagePath);

    ui::MessageBoxService& boxes_;
    PagePasswordChecker passwords_;
    std::string extractionFolder_;
    std::string backupFolder_;
    std::map<std::string, Pending> pending_; // by the page's resolved path
    std::vector<std::string> backupsWritten_;
    unsigned long nextOrder_ = 0;
};

} // namespace vellumark::protect
