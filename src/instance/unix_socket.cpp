#include "instance/unix_socket.h"

#include "support/own_files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vellumark::instance {
namespace {

sockaddr_un SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        throw std::runtime_error("The socket path " + path + " is too long for a local socket.");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

support::UniqueFd ListenOnUnixSocket(const std::string& path) {
    const sockaddr_un address = SocketAddress(path);
    support::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        Fail("Cannot create the socket", path);
    }
    if (!support::RemovePlanted(path)) {
        Fail("Cannot remove the old socket", path);
    }
    // The folder is private already; the narrow umask closes the moment between bind and chmod.
    const mode_t oldMask = umask(0177);
    const int bound = bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int bindError = errno;
    umask(oldMask);
    if (bound != 0) {
        errno = bindError;
        Fail("Cannot bind the socket", path);
    }
    // Every start of a viewer while this one runs queues here until the next poll takes it; the
    // system's largest queue keeps a burst of starts on a busy desktop from being turned away.
    if (listen(fd.Get(), SOMAXCONN) != 0) {
        Fail("Cannot listen on the socket", path);
    }
    return fd;
}

Connection ConnectToUnixSocket(const std::string& path) {
    const sockaddr_un address = SocketAddress(path);
    Connection connection;
    // Only a socket of the user's own is a viewer's: a connect would follow a link to anybody's
    // socket, and the file named would be sent there.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) {
        return connection;
    }
    connection.fd.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!connection.fd.Valid()) {
        Fail("Cannot create a socket for", path);
    }
    int result = 0;
    do {
        result = connect(connection.fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        connection.state = ConnectState::Connected;
        return connection;
    }
    // A blocking connect would wait, without end, for room in a full queue: a local socket
    // reports that state at once instead.
    if (errno == EAGAIN) {
        connection.state = ConnectState::QueueFull;
    } else if (errno == ENOENT || errno == ECONNREFUSED) {
        connection.state = ConnectState::NoListener;
    } else {
        Fail("Cannot connect to", path);
    }
    connection.fd.Reset();
    return connection;
}

std::optional<uid_t> PeerUserId(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

} // namespace vellumark::instance
