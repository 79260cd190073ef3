#pragma once

#include "search/phrase_list.h"
#include "ui/phrase_list_view.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellumark::search {

// Takes what a listing finds, on the interface thread.
class PhraseListReceiver {
public:
    virtual ~PhraseListReceiver() = default;
    // Rows of listing `generation`, in the order found.
    virtual void RowsArrived(std::uint64_t generation, std::vector<PhraseListRow> rows) = 0;
    // Listing `generation` ended, after its last rows arrived.
    virtual void ListingEnded(std::uint64_t generation, const PhraseListResult& result) = 0;
};

// Runs one listing at a time (PhraseLister) on a thread of its own, so the windows go on while a
// large book is read, and hands its rows to the interface thread as they come. Rows found while
// the interface thread is busy are handed over together, in one task.
class PhraseListWorker {
public:
    PhraseListWorker(ui::InterfaceThread& interfaceThread, PhraseListReceiver& receiver);
    // Stops the listing and waits for its thread.
    ~PhraseListWorker();
    PhraseListWorker(const PhraseListWorker&) = delete;
    PhraseListWorker& operator=(const PhraseListWorker&) = delete;

    // Stops the listing that runs (waiting for it) and starts one of `phrase` over `files` (the
    // extracted-file list, in archive order), tagged `generation`.
    // `bookFolder`: the folder the files are in, which the rows' paths in the book leave out.
    void Start(std::uint64_t generation, std::string phrase, std::vector<std::string> files,
               std::string bookFolder);
    // Asks the listing to stop, without waiting: it ends at its next check.
    void RequestStop();
    // Stops the listing and waits for its thread: nothing reads the book's files afterwards.
    void StopAndWait();

private:
    struct Arrival {
        std::uint64_t generation;
        std::vector<PhraseListRow> rows;
        bool ended = false;
        PhraseListResult result;
    };
    class Sink;

    void Run(std::uint64_t generation, const std::string& phrase, const std::vector<std::string>& files,
             const std::string& bookFolder, const std::stop_token& stop);
    // From the listing's thread: queues what it found and wakes the interface thread once.
    void Hand(std::uint64_t generation, std::vector<PhraseListRow> rows, const PhraseListResult* ended);
    // On the interface thread: passes on everything queued.
    void Deliver();

    ui::InterfaceThread& interfaceThread_;
    PhraseListReceiver& receiver_;
    std::mutex mutex_;
    std::vector<Arrival> waiting_;
    // Last: the thread stops and is joined before the rest goes.
    std::jthread thread_;
};

} // namespace vellumark::search
