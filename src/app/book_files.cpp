/*
 * Wraps a BookExtraction so single files are written on demand while the remainder is written on
 * one background thread. mutex_ guards whole_, stopped_ and rest_, and wholeOrStopped_ wakes
 * waiters when that thread ends or Stop runs. StartRest launches the thread, WaitForWhole blocks
 * on it, and Stop (also run by the destructor) halts the extraction and then joins.
 */
#include "app/book_files.h"

#include <chrono>
#include <exception>
#include <utility>

namespace vellumark::app {

BookFiles::BookFiles(std::unique_ptr<archive::BookExtraction> extraction, std::string root)
    : extraction_(std::move(extraction)), root_(std::move(root)) {}

BookFiles::~BookFiles() {
    Stop();
}

void BookFiles::Ensure(const references::RelativePath& file) {
    extraction_->Ensure(references::JoinPath(file));
}

void BookFiles::EnsurePath(const std::string& path) {
    // Only a path strictly longer than root_ that begins with it is passed on, with root_ cut off:
    // root "/tmp/x/" and "/tmp/x/a.htm" give "a.htm".
    if (path.size() > root_.size() && path.compare(0, root_.size(), root_) == 0) {
        extraction_->Ensure(std::string_view(path).substr(root_.size()));
    }
}

void BookFiles::StartRest() {
    const std::lock_guard lock(mutex_);
    // A joinable rest_ means the thread was already started, and once stopped_ is set no thread
    // starts.
    if (rest_.joinable() || stopped_) {
        return;
    }
    rest_ = std::thread([this] {
        try {
            extraction_->ExtractRest();
            if (!extraction_->Result().stopped && whenWritten_) {
                whenWritten_();
            }
        } catch (const std::exception&) {
            // Out of memory or threads: what is written stays readable; whoever waits is let go.
        }
        // whole_ is set even when ExtractRest threw, so every waiter wakes.
        const std::lock_guard done(mutex_);
        whole_ = true;
        wholeOrStopped_.notify_all();
    });
}

bool BookFiles::WaitForWhole(const std::function<void()>& whileWaiting,
                             const std::function<bool()>& endRequested) {
    StartRest();
    std::unique_lock lock(mutex_);
    while (!whole_ && !stopped_) {
        if (endRequested && endRequested()) {
            return false;
        }
        if (wholeOrStopped_.wait_for(lock, std::chrono::milliseconds(40)) == std::cv_status::timeout &&
            whileWaiting) {
            // The lock is released around whileWaiting so the rest's thread can take mutex_ to set
            // whole_ meanwhile.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    return whole_ && !stopped_ && !extraction_->Result().stopped;
}

void BookFiles::Stop() {
    // Telling the extraction to stop first lets the thread's ExtractRest end soon instead of
    // finishing the book before the join.
    extraction_->Stop();
    std::thread rest;
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        // The thread is moved out under the lock and joined outside it, because the thread takes
        // mutex_ before it ends.
        rest = std::move(rest_);
        wholeOrStopped_.notify_all();
    }
    if (rest.joinable()) {
        rest.join();
    }
}

} // namespace vellumark::app
