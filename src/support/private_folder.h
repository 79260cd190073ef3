#pragma once

#include <string>

namespace vellumark::support {

// Every private folder's name: this prefix and the six characters mkdtemp chooses.
inline constexpr const char* PrivateFolderPrefix = "vellumark-";

// The folder private folders are made in: $TMPDIR, or /tmp when it is unset or empty (no trailing
// '/', except for "/" itself).
std::string PrivateFolderBase();

// Makes a new folder that only this user can enter (mode 0700), with a unique name under $TMPDIR
// (/tmp when unset or empty). The result ends with '/'. Throws std::system_error naming the folder
// it could not make.
std::string MakePrivateTempFolder();

// Removes the folder and everything in it. Symbolic links found inside are removed, never followed,
// so nothing outside the folder is touched. True when the folder is gone afterwards.
bool RemovePrivateFolder(const std::string& path);

// Empties the folder open as `folderFd`, which it closes: files and links are removed, never
// followed; sub-folders are emptied and removed. What cannot be removed stays.
void EmptyFolderNoFollow(int folderFd);

} // namespace vellumark::support
