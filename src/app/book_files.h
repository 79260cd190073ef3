#pragma once

#include "archive/book_extraction.h"
#include "references/stored_file_gate.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vellumark::app {

// The book's files on their way to disk: what the first page needs is written when it is asked
// for (the configuration, its pictures, the page and what it loads), the rest on a thread of its
// own once the page is on its way. Whatever needs a file of the rest (the search, the Open dialog,
// a file handed over or dropped) waits for the whole book (WaitForWhole).
class BookFiles : public references::StoredFileGate {
public:
    // `root`: the extraction folder, ending with '/'.
    BookFiles(std::unique_ptr<archive::BookExtraction> extraction, std::string root);
    // Stops the rest and waits for its thread.
    ~BookFiles() override;
    BookFiles(const BookFiles&) = delete;
    BookFiles& operator=(const BookFiles&) = delete;

    void Ensure(const references::RelativePath& file) override;
    // The same for a full path; paths outside the extraction folder are left alone.
    void EnsurePath(const std::string& path);

    // Runs on the rest's thread once every file is written, before anyone waiting is let go,
    // unless a stop came first. Set before StartRest.
    void SetWhenWritten(std::function<void()> whenWritten) { whenWritten_ = std::move(whenWritten); }

    // Starts writing the rest (once; later calls do nothing).
    void StartRest();

    // Returns once the whole book is written (true), or false when `endRequested` answers true or
    // the extraction was stopped. Starts the rest when nothing has yet. `whileWaiting` is called
    // every few tens of milliseconds until then.
    bool WaitForWhole(const std::function<void()>& whileWaiting, const std::function<bool()>& endRequested);

    // Ends the work soon and waits for the thread; nothing is written afterwards.
    void Stop();

    // What the extraction met so far.
    archive::ExtractResult Result() const { return extraction_->Result(); }

private:
    const std::unique_ptr<archive::BookExtraction> extraction_;
    const std::string root_;
    std::function<void()> whenWritten_;
    std::mutex mutex_;
    std::condition_variable wholeOrStopped_;
    bool whole_ = false;
    bool stopped_ = false;
    std::thread rest_;
};

} // namespace vellumark::app
