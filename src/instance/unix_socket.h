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

enum class ConnectState {
    Connected,
    NoListener, // nothing at path, or nobody listens there (yet)
    QueueFull,  // the listener has as many connections waiting as it allows
};

struct Connection {
    ConnectState state = ConnectState::NoListener;
    support::UniqueFd fd; // valid when Connected
};

// One non-blocking attempt to connect to path: it never waits for the listener. The socket it
// gives is non-blocking. Throws std::runtime_error for failures other than the states above.
Connection ConnectToUnixSocket(const std::string& path);

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> PeerUserId(int fd);

} // namespace vellumark::instance
