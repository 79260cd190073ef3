#pragma once

#include <functional>
#include <string>
#include <thread>

namespace vellumark::app {

// The removal of the folders killed viewers left behind (support::RemoveStaleViewerFolders), on a
// thread of its own: a dead viewer's folder may hold hundreds of thousands of files, and neither
// the window nor a hand-over from a later viewer may wait for them.
class StaleFolderSweep {
public:
    StaleFolderSweep() = default;
    // Stops the removal and waits for it (as Stop does).
    ~StaleFolderSweep() = default;
    StaleFolderSweep(const StaleFolderSweep&) = delete;
    StaleFolderSweep& operator=(const StaleFolderSweep&) = delete;

    // Starts removing the dead viewers' folders in `base`. `endRequested` (when set) tells that the
    // viewer is ending; the removal then stops as it would for Stop. Without a thread to be had,
    // the folders are left for the next viewer.
    void Start(std::string base, std::function<bool()> endRequested);

    // Ends the removal where it is, within one file's removal, and waits for its thread. A folder
    // left half-removed keeps its in-use marker, so a later viewer finishes it.
    void Stop();

private:
    std::jthread worker_;
};

} // namespace vellumark::app
