#pragma once

#include <functional>
#include <string>

namespace vellumark::support {

// Every private folder's name: this prefix and the six characters mkdtemp chooses.
inline constexpr const char* PrivateFolderPrefix = "vellumark-";

// The folder private folders are made in: $TMPDIR, or /tmp when it is unset or empty, always as
// an absolute path (a relative TMPDIR is resolved against the current folder; /tmp when that is
// unknown), with no trailing '/' except for "/" itself.
std::string PrivateFolderBase();

// The system's own temporary folder, where private folders go when $TMPDIR cannot take one.
inline constexpr const char* SystemTempFolder = "/tmp";

// Makes a new folder that only this user can enter (mode 0700), with a unique name under $TMPDIR
// (/tmp when unset or empty), or under /tmp when $TMPDIR names a folder that cannot take one (one
// that does not exist, say). The result ends with '/'. Throws std::system_error naming the folders
// it tried.
std::string MakePrivateTempFolder();

// The folder a private folder made by MakePrivateTempFolder lies in (no trailing '/', except for
// "/" itself).
std::string PrivateFolderParent(const std::string& privateFolder);

// Removes the folder and everything in it, its in-use marker last. Symbolic links found inside are
// removed, never followed, so nothing outside the folder is touched. True when the folder is gone
// afterwards.
bool RemovePrivateFolder(const std::string& path);

// Empties the folder open as `folderFd`, which it closes: files and links are removed, never
// followed; sub-folders are emptied and removed; an in-use marker goes after everything else
// beside it. What cannot be removed stays. `stop` (when given) is asked before each removal: once
// it answers true the rest stays, and the result is false; otherwise true.
bool EmptyFolderNoFollow(int folderFd, const std::function<bool()>& stop = {});

} // namespace vellumark::support
