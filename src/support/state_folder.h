#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vellumark::support {

// The folder where the viewer keeps what it remembers for the reader between runs:
// $XDG_STATE_HOME/vellumark when that variable holds an absolute path, else
// ~/.local/state/vellumark. Not created here. No trailing '/'.
std::string StateFolder();

// Creates `folder` (and missing folders above it) readable by the user alone, and checks that it
// is a folder of the user's own and not a symbolic link, so that nothing written in it goes
// elsewhere or can be read by others. Raises IoError naming the folder otherwise.
void PrepareStateFolder(const std::string& folder);

// One file the viewer keeps in the state folder, read back: its content when it is a regular file
// of the user's own no larger than `maxSize` (support/own_files.h); nothing when it is missing,
// and nothing, with one line on standard error, when anything else stands at its name (a FIFO, a
// link, a folder, another user's file). Never waits and never raises.
std::optional<std::string> ReadStateFile(const std::string& folder, const std::string& name,
                                         std::size_t maxSize);

// Keeps `bytes` as the file `name` of the state folder: the folder is prepared as above, and the
// file (readable by the user alone) replaced in one step, never written through whatever stood at
// its name. Raises IoError naming the file or folder that failed.
void WriteStateFile(const std::string& folder, const std::string& name, const std::string& bytes);

} // namespace vellumark::support
