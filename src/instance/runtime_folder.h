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

// Where viewers meet when "/tmp/vellumark-UID" (used without XDG_RUNTIME_DIR) cannot be: in the
// user's home, "~/.cache/vellumark/run", where no other user can squat it. Empty when
// XDG_RUNTIME_DIR is set (its folder is the user's own; a problem there is the user's to see).
std::string FallbackRuntimeFolderPath(const char* xdgRuntimeDir, const std::string& home);

// PrepareRuntimeFolder on `folder`, or, when another user holds it (or anything else is wrong with
// it) and `fallback` is not empty, on `fallback` (made with its missing parents, each 0700). The
// folder prepared. Throws as PrepareRuntimeFolder when neither can be used.
std::string PrepareUsableRuntimeFolder(const std::string& folder, const std::string& fallback);

} // namespace vellumark::instance
