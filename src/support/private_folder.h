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

// Empty when only this user or root can rename or replace what lies in `folder` and in every folder
// above it: each is owned by one of them and, when others may write in it, has the sticky bit (as
// /tmp has), which keeps them from renaming what is not theirs. Otherwise why not, naming the
// folder at fault. `folder` is taken with its links resolved.
std::string WhyOthersControl(const std::string& folder);

// Makes a new folder that only this user can enter (mode 0700), with a unique name under $TMPDIR
// (/tmp when unset or empty), or under /tmp when $TMPDIR names a folder that cannot take one (one
// that does not exist, say) or that another user controls (WhyOthersControl): whoever controls
// the folder above a private folder can swap the private folder for one of their own, with links
// in it to the reader's files. A TMPDIR passed over is told on standard error. The result ends with
// '/'. Throws std::system_error naming the folders it tried.
std::string MakePrivateTempFolder();

// The folder a private folder made by MakePrivateTempFolder lies in (no trailing '/', except for
// "/" itself).
std::string PrivateFolderParent(const std::string& privateFolder);

// Removes the folder and everything in it, its in-use marker last. Symbolic links found inside are
// removed, never followed, so nothing outside the folder is touched. True when the folder is gone
// afterwards.
bool RemovePrivateFolder(const std::string& path);

// Removes the private folder at `path` through `held`, a descriptor of it kept since it was made
// (its in-use lock): the walk goes by descriptors, each folder visited once, so its cost does not
// grow with a name's depth, and a folder put in its place meanwhile is never entered. The folder
// itself goes only while `path` still names the folder held. `stop` as for EmptyFolderNoFollow: a
// removal stopped part-way leaves the rest marked as a viewer's, for a later viewer's sweep once
// this process has ended. True when the folder is gone.
bool RemoveHeldPrivateFolder(const std::string& path, int held, const std::function<bool()>& stop = {});

// Empties the folder open as `folderFd`, which it closes: files and links are removed, never
// followed; sub-folders are emptied and removed; an in-use marker goes after everything else
// beside it. What cannot be removed stays. `stop` (when given) is asked before each removal: once
// it answers true the rest stays, and the result is false; otherwise true.
bool EmptyFolderNoFollow(int folderFd, const std::function<bool()>& stop = {});

} // namespace vellumark::support
