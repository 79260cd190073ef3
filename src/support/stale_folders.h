#pragma once

#include "support/unique_fd.h"

#include <functional>
#include <string>
#include <vector>

namespace vellumark::support {

// A viewer that is killed never reaches its shutdown, and its private folder (a whole copy of the
// book, perhaps a protected page in readable form) would stay behind. So each viewer marks its
// folder as in use for as long as it runs, and a later viewer removes the folders whose viewer is
// gone.
//
// The mark is a lock on the folder that the kernel drops when the process ends, however it ends,
// and a marker file inside that tells a viewer's folder from anything else of the same name.
//
// The book is extracted into the same folder, so the marker's name is one no book can take: entry
// names are split at '\' as well as '/', so no extracted file or folder, and no letter-case alias
// of one, ever has a '\' in its name. A book could otherwise store the marker's name (twice, in
// two letter cases) and have it replaced by a link, which keeps its folder from ever being removed.
inline constexpr const char* FolderInUseMarker = ".vellumark\\in-use";

// The marker of earlier viewers, which a book could reach: still taken as a mark when it is a plain
// file, so their folders are removed too.
inline constexpr const char* EarlierFolderInUseMarker = ".vellumark-in-use";

// Marks `folder` (a private folder this process has just made) as in use: locks it, then writes the
// marker. The lock lasts while the result stays open, so keep it for the life of the process; it
// is never inherited by programs the viewer starts. On a file system without locks the result is
// not valid and no marker is written: such a folder is never taken for a dead viewer's.
UniqueFd MarkFolderInUse(const std::string& folder);

// Removes from `base` the private folders of this user's viewers that no longer run: folders
// named like private folders, owned by this user, holding the marker (a plain file of this user,
// never a link) and not locked. Anything else (another user's folder, a live viewer's, a link, a
// folder without the marker) is left alone, and
// links inside a removed folder are removed, never followed. Errors are ignored: what cannot be
// removed stays for a later viewer. Returns the names of the folders removed.
//
// A dead viewer's folder may hold hundreds of thousands of files: `stop` (when given) is asked
// before each file is removed, and once it answers true the removal ends, leaving the folder it
// was working on still marked so that a later viewer finishes it.
std::vector<std::string> RemoveStaleViewerFolders(const std::string& base,
                                                  const std::function<bool()>& stop = {});

} // namespace vellumark::support
