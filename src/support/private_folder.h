#pragma once

#include <string>

namespace vellumark::support {

// Makes a new folder that only this user can enter (mode 0700), with a unique name under $TMPDIR
// (/tmp when unset or empty). The result ends with '/'. Throws std::system_error naming the folder
// it could not make.
std::string MakePrivateTempFolder();

// Removes the folder and everything in it. Symbolic links found inside are removed, never followed,
// so nothing outside the folder is touched. True when the folder is gone afterwards.
bool RemovePrivateFolder(const std::string& path);

} // namespace vellumark::support
