#include "instance/viewer_instance.h"

#include "instance/hand_over_failure.h"
#include "instance/meeting_place.h"
#include "instance/runtime_folder.h"
#include "support/home_folder.h"
#include "support/own_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace vellumark::instance {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(25);

// Whether the file fd has open is still the one at path.
bool StillAt(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The lock file at `path` is a regular file of this user's own; anything else there (a FIFO, a
// link, a folder, another user's file) counts as absent and is removed, so that the lock is taken
// on a file of our own that no open can wait on.
bool IsOwnLockFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// The lock decides who is first. Invalid when another viewer holds it.
support::UniqueFd TryTakeLock(const std::string& path) {
    for (int planted = 0;;) {
        support::UniqueFd fd(
            open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd.Valid() || !IsOwnLockFile(fd.Get())) {
            const int error = fd.Valid() ? 0 : errno;
            fd.Reset();
            // The runtime folder is the user's alone: what stands at the name is theirs to remove.
            // Twice at most, so a name that keeps coming back is reported rather than fought.
            if (planted++ < 2 && support::RemovePlanted(path)) {
                continue;
            }
            throw std::runtime_error(
                "Cannot open the lock file " + path + ": " +
                (error != 0 ? std::strerror(error) : "it is not a file of the user's own"));
        }
        while (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                return {};
            }
            if (errno != EINTR) {
                throw std::runtime_error("Cannot lock " + path + ": " + std::strerror(errno));
            }
        }
        // The viewer that held it may have removed the file on its way out between our open and
        // our lock: a lock on a removed file keeps nobody out, so the file now at path is taken.
        if (StillAt(fd.Get(), path)) {
            return fd;
        }
    }
}

} // namespace

std::unique_ptr<ViewerInstance> ViewerInstance::Start(const std::vector<std::string>& args,
                                                      const InstanceOptions& options) {
    std::unique_ptr<ViewerInstance> instance(new ViewerInstance);
    std::string folder = options.runtimeFolder.empty() ? DefaultRuntimeFolderPath() : options.runtimeFolder;
    const std::string fallback =
        options.runtimeFolder.empty()
            ? FallbackRuntimeFolderPath(std::getenv("XDG_RUNTIME_DIR"), support::HomeFolder())
            : options.fallbackRuntimeFolder;
    const auto deadline = std::chrono::steady_clock::now() + options.handOverWait;
    const SendTimes times{deadline, options.heldWait};
    try {
        folder = PrepareUsableRuntimeFolder(folder, fallback);
        const MeetingPlace place = BookMeetingPlace(folder, options.book);
        while (true) {
            if (support::UniqueFd lock = TryTakeLock(place.lock); lock.Valid()) {
                instance->BecomeFirst(place, std::move(lock));
                return instance;
            }
            instance->secondInstance_ = true;
            if (args.empty()) {
                // Started again as a reader starts a book: the book's window comes forward.
                instance->SendBringForward(place.socket, times);
            } else {
                instance->SendHandOver(place.socket, args.front(), times);
            }
            // The running viewer may be between taking the lock and listening, or on its way
            // out; try again (maybe becoming first ourselves) while the wait allows.
            if (instance->handOverOutcome_ != SendOutcome::NoListener ||
                std::chrono::steady_clock::now() + kRetryPause >= deadline) {
                return instance;
            }
            std::this_thread::sleep_for(kRetryPause);
        }
    } catch (const std::exception& error) {
        instance->secondInstance_ = false;
        instance->server_.reset();
        instance->lock_.Reset();
        instance->problem_ = error.what();
    }
    return instance;
}

ViewerInstance::~ViewerInstance() {
    // The socket goes while the lock is still held, so the next viewer never meets it. The lock
    // file goes too, or every book ever opened would leave one behind; a viewer that opened it
    // meanwhile finds it gone once it holds the lock, and takes the new one.
    server_.reset();
    if (lock_.Valid()) {
        unlink(lockPath_.c_str());
    }
    lock_.Reset();
}

void ViewerInstance::BecomeFirst(const MeetingPlace& place, support::UniqueFd lock) {
    secondInstance_ = false;
    lock_ = std::move(lock);
    lockPath_ = place.lock;
    server_ = std::make_unique<HandOverServer>(place.socket, [this](const BroadcastMessage& message) {
        if (message.key == kHandOverKey && handOverHandler_) {
            handOverHandler_(message.text);
        } else if (message.key == kBringForwardKey && bringForwardHandler_) {
            bringForwardHandler_();
        }
    });
}

void ViewerInstance::SendHandOver(const std::string& socketPath, const std::string& argument,
                                  const SendTimes& times) {
    handOverSent_ = true;
    handedOverFile_ = argument;
    socketPath_ = socketPath;
    handOverOutcome_ =
        SendBroadcastBytes(socketPath_, EncodeBroadcastMessage(kHandOverKey, argument, 0), times);
}

void ViewerInstance::SendBringForward(const std::string& socketPath, const SendTimes& times) {
    socketPath_ = socketPath;
    handOverOutcome_ =
        SendBroadcastBytes(socketPath_, EncodeBroadcastMessage(kBringForwardKey, "", 0), times);
}

std::string ViewerInstance::HandOverProblem() const {
    if (!secondInstance_ || !handOverSent_ || handOverOutcome_ == SendOutcome::Answered) {
        return {};
    }
    return HandOverFailureText(handOverOutcome_, handedOverFile_, socketPath_);
}

void ViewerInstance::SetHandOverHandler(std::function<void(const std::string&)> handler) {
    handOverHandler_ = std::move(handler);
}

void ViewerInstance::SetBringForwardHandler(std::function<void()> handler) {
    bringForwardHandler_ = std::move(handler);
}

int ViewerInstance::ListeningFd() const {
    return server_ ? server_->ListeningFd() : -1;
}

int ViewerInstance::PollOnce(bool deliver) {
    return server_ ? server_->PollOnce(deliver) : 0;
}

} // namespace vellumark::instance
