#pragma once

#include <string>
#include <sys/types.h>

namespace vellumark::instance {

// The per-user folder where running viewers find each other: "$XDG_RUNTIME_DIR/vellumark" when
// that variable names an absolute folder, else "/tmp/vellumark-UID". No trailing '/'.
std::string RuntimeFolderPath(const char* xdgRuntimeDir, uid_t uid);

// The same for this process's environment and effective user.
std::string DefaultRuntimeFolderPath();

// Makes the folder (mode 0700) when it is missing and checks that it is a real folder, owned by
// the effective user, with no access for group or others; so nobody else can plant a socket or
// a lock there. Throws std::runtime_error naming the folder and the reason otherwise.
void PrepareRuntimeFolder(const std::string& folder);

} // namespace vellumark::instance
