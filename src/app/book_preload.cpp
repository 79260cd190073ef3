/*
 * Runs PrepareBook on a worker thread started by the constructor, keeping the result or any
 * escaping exception in book_. Take joins once and moves out both the book and the extraction
 * state.
 */
#include "app/book_preload.h"

#include <stdexcept>
#include <utility>

namespace vellumark::app {

BookPreload::BookPreload(archive::ExtractionState extraction, std::string tempFolder,
                         std::function<bool()> endRequested)
    : extraction_(std::move(extraction)), tempFolder_(std::move(tempFolder)),
      endRequested_(std::move(endRequested)), worker_([this] {
          try {
              book_ = PrepareBook(extraction_, tempFolder_, endRequested_);
          } catch (...) {
              // Kept so that ReportPreparation rethrows it on the thread that takes the book.
              book_.failure = std::current_exception();
          }
      }) {}

BookPreload::~BookPreload() {
    Wait();
}

void BookPreload::Wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

PreparedBook BookPreload::Take(archive::ExtractionState& extraction) {
    if (taken_) {
        throw std::logic_error("The prepared book was already taken.");
    }
    // Set before waiting, so a second call throws instead of moving from emptied members.
    taken_ = true;
    Wait();
    extraction = std::move(extraction_);
    return std::move(book_);
}

} // namespace vellumark::app
