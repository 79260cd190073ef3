#include "app/book_preparation.h"

#include "app/extracted_names.h"
#include "app/extraction_report.h"
#include "support/profile_reader.h"

namespace vellumark::app {

PreparedBook PrepareBook(archive::ExtractionState& extraction, const std::string& tempFolder,
                         const std::function<bool()>& endRequested) {
    PreparedBook book;
    try {
        archive::ExtractOptions options;
        options.stopRequested = endRequested;
        book.extraction = archive::ExtractAttachedArchive(extraction, tempFolder, options);
    } catch (const std::exception& error) {
        // A book that cannot be read still leaves a working viewer: the reader can open files.
        book.extractionError = error.what();
    }
    if (book.extraction.stopped) {
        book.stopped = true;
        return book;
    }
    try {
        book.references = std::make_unique<references::ReferenceSettler>(
            tempFolder, extraction.ExtractedFileList, endRequested);
        book.references->LinkShadowedFiles();

        const auto& extracted = extraction.ExtractedFileList;
        book.config = ReadBookConfig(
            support::ProfileReader(FindExtractedFile(extracted, tempFolder + BookConfigFileName)),
            tempFolder);
    } catch (...) {
        book.failure = std::current_exception();
    }
    book.stopped = endRequested && endRequested();
    return book;
}

void ReportPreparation(const PreparedBook& book, ui::MessageBoxService& boxes) {
    ShowExtractionProblems(book.extraction.problems, boxes);
    if (!book.extractionError.empty()) {
        boxes.ShowMessage(book.extractionError, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
    }
    if (book.failure) {
        std::rethrow_exception(book.failure);
    }
}

} // namespace vellumark::app
