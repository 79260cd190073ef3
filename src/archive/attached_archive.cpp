/*
 * Opens a book's file and finds where its archive begins. A start lying beyond the file's current
 * size is kept and reported as a problem.
 */
#include "archive/attached_archive.h"

#include "archive/source_reader.h"

#include <sys/stat.h>

namespace vellumark::archive {

AttachedArchive OpenAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile) {
    AttachedArchive archive;
    archive.source = OpenRegularFile(state.SourceExe);
    if (!archive.source.Valid()) {
        return archive;
    }
    archive.archiveStart = LocateAttachedArchive(state, searchSignatureInOtherFile);
    if (archive.archiveStart < 0) {
        return archive;
    }
    struct stat st {};
    // A failed fstat counts as size zero, so any positive start is then reported.
    const std::int64_t size = ::fstat(archive.source.Get(), &st) == 0 ? st.st_size : 0;
    if (archive.archiveStart > size) {
        archive.problems.push_back(
            {ExtractionProblem::Kind::ArchiveNotFound, "", "Error finding attached archive."});
    }
    return archive;
}

} // namespace vellumark::archive
