#pragma once

#include "support/unique_fd.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace vellumark::instance {

// A non-blocking listening stream socket bound at path, reachable by its owner only (0600).
// Whatever is at path already is removed first: the caller holds the instance lock, so a socket
// there was left by a viewer that died. Throws std::runtime_error naming the path on failure.
support::UniqueFd ListenOnUnixSocket(const std::string& path);

// A blocking stream socket connected to path, or an invalid one when nobody listens there (yet).
// Throws std::runtime_error for failures other than a missing or refusing listener.
support::UniqueFd ConnectToUnixSocket(const std::string& path);

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> PeerUserId(int fd);

} // namespace vellumark::instance
