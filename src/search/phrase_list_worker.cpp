/*
 * Runs a listing on a jthread of its own and carries what it finds back to the interface thread.
 * The listing's thread calls Hand once for each row, through Sink, and once at the end. Hand adds
 * to a queue guarded by the mutex, merging into the last arrival when it is for the same
 * generation and not yet ended, and posts a Deliver task only when the queue was empty. Deliver
 * swaps the queue out under the lock and calls the receiver outside it. Start and the destructor
 * join any running thread first, so one listing runs at a time.
 */
#include "search/phrase_list_worker.h"

#include <utility>

namespace vellumark::search {

class PhraseListWorker::Sink : public PhraseListSink {
public:
    Sink(PhraseListWorker& worker, std::uint64_t generation) : worker_(worker), generation_(generation) {}
    // Each row is copied into a batch of one.
    void RowFound(const PhraseListRow& row) override { worker_.Hand(generation_, {row}, nullptr); }

private:
    PhraseListWorker& worker_;
    std::uint64_t generation_;
};

PhraseListWorker::PhraseListWorker(ui::InterfaceThread& interfaceThread, PhraseListReceiver& receiver)
    : interfaceThread_(interfaceThread), receiver_(receiver) {}

PhraseListWorker::~PhraseListWorker() {
    StopAndWait();
}

void PhraseListWorker::Start(std::uint64_t generation, std::string phrase, std::vector<std::string> files,
                             std::string bookFolder) {
    // Joins the previous listing's thread before the next one starts.
    StopAndWait();
    // The phrase, files and folder are moved into the lambda, so the thread holds its own copies.
    thread_ = std::jthread([this, generation, phrase = std::move(phrase), files = std::move(files),
                            bookFolder = std::move(bookFolder)](const std::stop_token& stop) {
        Run(generation, phrase, files, bookFolder, stop);
    });
}

void PhraseListWorker::RequestStop() {
    thread_.request_stop();
}

void PhraseListWorker::StopAndWait() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void PhraseListWorker::Run(std::uint64_t generation, const std::string& phrase,
                           const std::vector<std::string>& files, const std::string& bookFolder,
                           const std::stop_token& stop) {
    Sink sink(*this, generation);
    const PhraseListResult result = ListPagesHolding(files, phrase, sink, stop, bookFolder);
    Hand(generation, {}, &result);
}

void PhraseListWorker::Hand(std::uint64_t generation, std::vector<PhraseListRow> rows,
                            const PhraseListResult* ended) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        // Wakes only when the queue was empty: a Deliver already posted takes everything added
        // before it runs, since it empties the queue under the same lock.
        wake = waiting_.empty();
        // Starts a new arrival for another generation or after an end, so within one arrival no
        // row ever follows an end.
        if (waiting_.empty() || waiting_.back().generation != generation || waiting_.back().ended) {
            waiting_.push_back(Arrival{generation, {}, false, {}});
        }
        Arrival& arrival = waiting_.back();
        for (auto& row : rows) {
            arrival.rows.push_back(std::move(row));
        }
        if (ended != nullptr) {
            arrival.ended = true;
            arrival.result = *ended;
        }
    }
    // One task for everything queued until it runs.
    if (wake) {
        interfaceThread_.Post([this] { Deliver(); });
    }
}

void PhraseListWorker::Deliver() {
    std::vector<Arrival> arrivals;
    {
        const std::lock_guard lock(mutex_);
        // The receiver is called without the lock, so the listing's thread can keep calling Hand
        // meanwhile; what it adds goes into the emptied queue and posts another Deliver.
        arrivals.swap(waiting_);
    }
    for (auto& arrival : arrivals) {
        if (!arrival.rows.empty()) {
            receiver_.RowsArrived(arrival.generation, std::move(arrival.rows));
        }
        if (arrival.ended) {
            receiver_.ListingEnded(arrival.generation, arrival.result);
        }
    }
}

} // namespace vellumark::search
