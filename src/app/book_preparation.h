#pragma once

#include "app/book_config.h"
#include "archive/extract.h"
#include "references/reference_settler.h"
#include "ui/message_box.h"

#include <memory>
#include <string>

namespace vellumark::app {

// What start-up does with the book before anything of it reaches the window: the book extracted,
// the files another letter case would have overwritten linked, and its configuration read.
struct PreparedBook {
    archive::ExtractResult extraction;
    // The text of the box shown when the book could not be read at all; empty otherwise.
    std::string extractionError;
    std::unique_ptr<references::ReferenceSettler> references;
    BookConfig config;
};

// Extracts the book `extraction` names into `tempFolder` (ends with '/') and reads its
// configuration. Problems of the extraction go to `boxes`; a book that cannot be read at all is
// reported there too and leaves an empty book. Errors of the later steps leave by exception.
PreparedBook PrepareBook(archive::ExtractionState& extraction, const std::string& tempFolder,
                         ui::MessageBoxService& boxes);

} // namespace vellumark::app
