#include "app/book_preload.h"

#include <stdexcept>
#include <utility>

namespace vellumark::app {

ui::MessageAnswer BookPreload::HeldBoxes::ShowMessage(const std::string& text, const std::string& title,
                                                      ui::MessageKind kind, ui::MessageButtons buttons) {
    held_.push_back({text, title, kind, buttons});
    return ui::MessageAnswer::Ok;
}

void BookPreload::HeldBoxes::ShowOn(ui::MessageBoxService& boxes) const {
    for (const auto& box : held_) {
        boxes.ShowMessage(box.text, box.title, box.kind, box.buttons);
    }
}

BookPreload::BookPreload(archive::ExtractionState extraction, std::string tempFolder)
    : extraction_(std::move(extraction)), tempFolder_(std::move(tempFolder)), worker_([this] {
          try {
              book_ = PrepareBook(extraction_, tempFolder_, boxes_);
          } catch (...) {
              failure_ = std::current_exception();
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

PreparedBook BookPreload::Take(archive::ExtractionState& extraction, ui::MessageBoxService& boxes) {
    if (taken_) {
        throw std::logic_error("The prepared book was already taken.");
    }
    taken_ = true;
    Wait();
    extraction = std::move(extraction_);
    boxes_.ShowOn(boxes);
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return std::move(book_);
}

} // namespace vellumark::app
