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
        book.files = std::make_unique<BookFiles>(
            std::make_unique<archive::BookExtraction>(extraction, tempFolder, options), tempFolder);
    } catch (const std::exception& error) {
        // A book that cannot be read still leaves a working viewer: the reader can open files.
        book.extractionError = error.what();
    }
    if (book.files && book.files->Result().stopped) {
        book.stopped = true;
        return book;
    }
    try {
        book.references = std::make_unique<references::ReferenceSettler>(
            tempFolder, extraction.ExtractedFileList, endRequested, book.files.get());
        if (book.files) {
            // Once the whole book is written, every spelling that a later one in another letter
            // case would have overwritten leads to that one, and the rest of the references are
            // settled before they are followed.
            book.files->SetWhenWritten([references = book.references.get()] {
                references->LinkShadowedFiles();
                references->StartBackground();
            });
        }

        // Each file is written, in every letter case, before it is looked for.
        const auto& extracted = extraction.ExtractedFileList;
        book.references->EnsureFile(tempFolder + BookConfigFileName);
        book.config = ReadBookConfig(
            support::ProfileReader(FindExtractedFile(extracted, tempFolder + BookConfigFileName)),
            tempFolder);
        for (const auto& [button, settings] : book.config.buttons) {
            book.references->EnsureFile(settings.normalPicture);
            book.references->EnsureFile(settings.focusedPicture);
        }
    } catch (...) {
        book.failure = std::current_exception();
    }
    if (book.files) {
        book.extraction = book.files->Result();
    }
    book.stopped = book.extraction.stopped || (endRequested && endRequested());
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
