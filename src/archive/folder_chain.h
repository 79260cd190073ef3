#pragma once

#include "support/unique_fd.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vellumark::archive {

// Folders below a root are always reached through descriptors, one component at a time, and never
// through a symbolic link, so nothing a book (or anyone else) leaves in the tree can lead a write
// or a removal outside the root. The process's current directory is never touched.

// Makes (when missing) and enters each folder in turn, starting at rootFd. A folder that cannot be
// made or entered is passed over and the walk goes on from the folder reached, which is returned.
support::UniqueFd MakeAndEnterFolders(int rootFd, const std::vector<std::string>& folders);

// Enters the first `count` folders, which must all exist; an invalid descriptor when one cannot be
// entered.
support::UniqueFd EnterExistingFolders(int rootFd, const std::vector<std::string>& folders,
                                       std::size_t count);

// Opens the folder at `path` itself (following links: the caller chose it) for the walks above.
support::UniqueFd OpenRootFolder(const std::string& path);

} // namespace vellumark::archive
