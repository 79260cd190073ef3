#pragma once

#include "app/book_config.h"
#include "app/book_files.h"
#include "archive/extract.h"
#include "references/reference_settler.h"
#include "ui/message_box.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vellumark::app {

// What start-up does with the book before anything of it reaches the window: every name of the book
// walked, its configuration and the button pictures it names written and read. The rest of the book
// is written later (BookFiles), from the moment the first page is on its way.
struct PreparedBook {
    // With the problems the reader is to be told about, so far.
    archive::ExtractResult extraction;
    // The text of the box shown when the book could not be read at all; empty otherwise.
    std::string extractionError;
    // Absent when the book could not be read at all. Before `references`, which asks it for files.
    std::unique_ptr<BookFiles> files;
    std::unique_ptr<references::ReferenceSettler> references;
    BookConfig config;
    // The error that ended the preparation after the extraction; the steps after it did not run.
    std::exception_ptr failure;
    // The viewer is ending and the preparation stopped early: there is nothing to show or report.
    bool stopped = false;
};

// Walks the book `extraction` names, writes into `tempFolder` (ends with '/') what its configuration
// needs and reads it. Shows nothing: what went wrong is recorded in the result (a book that cannot be
// read at all leaves an empty book), for ReportPreparation. `endRequested` (see
// ViewerState::EndRequested) stops it early.
PreparedBook PrepareBook(archive::ExtractionState& extraction, const std::string& tempFolder,
                         const std::function<bool()>& endRequested = {});

// Tells the reader what went wrong in the preparation, in the order it happened: the extraction's
// problems, or the box of a book that could not be read at all; then throws the error of a later
// step, if there was one.
void ReportPreparation(const PreparedBook& book, ui::MessageBoxService& boxes);

} // namespace vellumark::app
