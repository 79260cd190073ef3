#pragma once

#include "app/book_preparation.h"

#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace vellumark::app {

// The book's preparation (PrepareBook) run on a thread of its own from the moment the private
// folder exists, so that it overlaps the making of the window and the start of the page view's
// engine. Its boxes are held back and shown, in their order, when start-up takes the result at
// the point where it would have prepared the book itself: the reader sees the same boxes at the
// same moment as without the head start. Only the extraction's error boxes (OK alone) are shown
// there, so holding them back changes no answer.
class BookPreload {
public:
    // Starts at once. `extraction` names the book (SourceExe) as the viewer's state does.
    BookPreload(archive::ExtractionState extraction, std::string tempFolder);
    // Waits for the thread; a result never taken is dropped (its files stay in the private folder).
    ~BookPreload();
    BookPreload(const BookPreload&) = delete;
    BookPreload& operator=(const BookPreload&) = delete;

    // Waits for the preparation, hands its extraction state over to `extraction`, shows the boxes
    // it held back on `boxes` and returns the prepared book; an error of the preparation is thrown
    // after them. Once only.
    PreparedBook Take(archive::ExtractionState& extraction, ui::MessageBoxService& boxes);

private:
    class HeldBoxes : public ui::MessageBoxService {
    public:
        ui::MessageAnswer ShowMessage(const std::string& text, const std::string& title, ui::MessageKind kind,
                                      ui::MessageButtons buttons) override;
        void ShowOn(ui::MessageBoxService& boxes) const;

    private:
        struct Held {
            std::string text;
            std::string title;
            ui::MessageKind kind;
            ui::MessageButtons buttons;
        };
        std::vector<Held> held_;
    };

    void Wait();

    archive::ExtractionState extraction_;
    const std::string tempFolder_;
    HeldBoxes boxes_;
    PreparedBook book_;
    std::exception_ptr failure_;
    bool taken_ = false;
    // Last: the thread starts once everything it uses exists.
    std::thread worker_;
};

} // namespace vellumark::app
