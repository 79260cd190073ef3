#pragma once

#include "app/book_preparation.h"

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace vellumark::app {

// The book's preparation (PrepareBook) run on a thread of its own from the moment the private
// folder exists, so that it overlaps the making of the window and the start of the page view's
// engine. The preparation shows nothing; start-up takes its result, problems included, at the
// point where it would have prepared the book itself, so the reader sees the same boxes at the
// same moment as without the head start.
class BookPreload {
public:
    // Starts at once. `extraction` names the book (SourceExe) as the viewer's state does;
    // `endRequested` stops the preparation early (see PrepareBook).
    BookPreload(archive::ExtractionState extraction, std::string tempFolder,
                std::function<bool()> endRequested = {});
    // Waits for the thread; a result never taken is dropped (its files stay in the private folder).
    ~BookPreload();
    BookPreload(const BookPreload&) = delete;
    BookPreload& operator=(const BookPreload&) = delete;

    // Waits for the preparation, hands its extraction state over to `extraction` and returns the
    // prepared book, with what went wrong recorded in it (ReportPreparation). Once only.
    PreparedBook Take(archive::ExtractionState& extraction);

private:
    void Wait();

    archive::ExtractionState extraction_;
    const std::string tempFolder_;
    const std::function<bool()> endRequested_;
    PreparedBook book_;
    bool taken_ = false;
    // Last: the thread starts once everything it uses exists.
    std::thread worker_;
};

} // namespace vellumark::app
