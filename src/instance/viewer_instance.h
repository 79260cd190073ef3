#pragma once

#include "instance/hand_over_client.h"
#include "instance/hand_over_server.h"
#include "instance/meeting_place.h"
#include "support/unique_fd.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellumark::instance {

struct InstanceOptions {
    // Where viewers meet; empty means DefaultRuntimeFolderPath(), or FallbackRuntimeFolderPath()
    // when another user holds that.
    std::string runtimeFolder;
    // How long a starting viewer tries to reach the running one and hear from it.
    std::chrono::milliseconds handOverWait = std::chrono::seconds(5);
    // How much longer it waits once the running viewer says a dialog of it holds the file back.
    std::chrono::milliseconds heldWait = std::chrono::seconds(60);
    // The book this viewer shows (BookIdentity of its file): only viewers of the same book meet.
    // Empty when the viewer cannot tell; such viewers meet one another.
    std::string book = {};
    // With runtimeFolder given: where to meet when runtimeFolder cannot be used (empty: nowhere).
    std::string fallbackRuntimeFolder = {};
};

// One viewer per book at a time. The first viewer of a book holds an exclusive lock on the book's
// lock file in the runtime folder for its whole life (the kernel lets go of it when the process
// dies, however it dies; a viewer that ends normally removes the file) and listens on the book's
// socket there (see BookMeetingPlace). A viewer of the same book that cannot take the lock is a
// second instance: it sends its first argument to the running viewer under the hand-over key, or,
// without one, asks it under the bring-forward key to bring its window forward, and ends. Viewers
// of other books never see each other.
class ViewerInstance {
public:
    // args are the command-line arguments after the program's name. Never throws: when the
    // runtime folder cannot be used safely the viewer runs on its own and Problem() says why.
    static std::unique_ptr<ViewerInstance> Start(const std::vector<std::string>& args,
                                                 const InstanceOptions& options = {});

    ~ViewerInstance();
    ViewerInstance(const ViewerInstance&) = delete;
    ViewerInstance& operator=(const ViewerInstance&) = delete;

    bool IsSecondInstance() const { return secondInstance_; }
    // What the second instance's send (a file or the request to come forward) came to
    // (NoListener when nothing was sent).
    SendOutcome HandOverOutcome() const { return handOverOutcome_; }
    // Empty unless this is a second instance whose file could not be handed over; then what
    // the reader is told, naming the file.
    std::string HandOverProblem() const;
    // Empty unless the single-instance rule could not be applied.
    const std::string& Problem() const { return problem_; }

    // The file a second viewer hands over goes to handler (the main window's hand-over method),
    // whether or not a file exists under its name. Messages under any other key are ignored.
    void SetHandOverHandler(std::function<void(const std::string&)> handler);
    // A second start of the book without a file goes to handler (the main window's bring-forward).
    // Unlike a file, it is taken at once even while a dialog holds files back: it changes
    // nothing a command is working on.
    void SetBringForwardHandler(std::function<void()> handler);

    // For the window layer's watch: the listening socket, or -1 when there is none.
    int ListeningFd() const;
    // Takes what other viewers have sent; returns the number of messages handled. Without
    // `deliver` (a dialog is open and the file cannot be shown yet) messages are held until a
    // call that delivers. Does nothing in a second instance or a viewer running on its own.
    int PollOnce(bool deliver = true);

private:
    ViewerInstance() = default;
    void BecomeFirst(const MeetingPlace& place, support::UniqueFd lock);
    void SendHandOver(const std::string& socketPath, const std::string& argument, const SendTimes& times);
    void SendBringForward(const std::string& socketPath, const SendTimes& times);

    bool secondInstance_ = false;
    SendOutcome handOverOutcome_ = SendOutcome::NoListener;
    bool handOverSent_ = false;
    std::string handedOverFile_;
    std::string socketPath_;
    std::string problem_;
    support::UniqueFd lock_;
    std::string lockPath_;
    std::unique_ptr<HandOverServer> server_;
    std::function<void(const std::string&)> handOverHandler_;
    std::function<void()> bringForwardHandler_;
};

} // namespace vellumark::instance
