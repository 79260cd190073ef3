#pragma once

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

} // namespace vellumark::support
