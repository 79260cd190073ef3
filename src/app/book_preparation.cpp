#include "app/book_preparation.h"

#include "app/extracted_names.h"
#include "support/profile_reader.h"

#include <exception>

namespace vellumark::app {

PreparedBook PrepareBook(archive::ExtractionState& extraction, const std::string& tempFolder,
                         ui::MessageBoxService& boxes) {
    PreparedBook book;
    try {
        book.extraction = archive::ExtractAttachedArchive(extraction, tempFolder, boxes);
    } catch (const std::exception& error) {
        // A book that cannot be read still leaves a working viewer: the reader can open files.
        book.extractionError = error.what();
        boxes.ShowMessage(book.extractionError, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
    }
    book.references =
        std::make_unique<references::ReferenceSettler>(tempFolder, extraction.ExtractedFileList);
    book.references->LinkShadowedFiles();

    const auto& extracted = extraction.ExtractedFileList;
    book.config = ReadBookConfig(
        support::ProfileReader(FindExtractedFile(extracted, tempFolder + BookConfigFileName)), tempFolder);
    return book;
}

} // namespace vellumark::app
