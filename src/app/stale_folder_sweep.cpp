#include "app/stale_folder_sweep.h"

#include "support/stale_folders.h"

#include <exception>
#include <system_error>

namespace vellumark::app {

void StaleFolderSweep::Start(std::string base, std::function<bool()> endRequested) {
    try {
        worker_ = std::jthread(
            [base = std::move(base), endRequested = std::move(endRequested)](const std::stop_token& stop) {
                try {
                    support::RemoveStaleViewerFolders(
                        base, [&] { return stop.stop_requested() || (endRequested && endRequested()); });
                } catch (const std::exception&) {
                    // Out of memory while listing: the folders wait for the next viewer.
                }
            });
    } catch (const std::system_error&) {
        // No thread to be had: the folders wait for the next viewer.
    }
}

void StaleFolderSweep::Stop() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

} // namespace vellumark::app
