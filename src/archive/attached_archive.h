#pragma once

#include "archive/extract.h"
#include "support/unique_fd.h"

#include <cstdint>
#include <vector>

namespace vellumark::archive {

// The file a book lives in, opened, and where its archive starts in it: how every reading of a
// book begins.
struct AttachedArchive {
    support::UniqueFd source;
    // -1 when there is nothing to read and nothing to report: the file cannot be opened, or holds
    // no archive.
    std::int64_t archiveStart = -1;
    // What the reader is told: the file shrank below the archive's start after it was found.
    std::vector<ExtractionProblem> problems;

    bool Readable() const { return source.Valid() && archiveStart >= 0 && problems.empty(); }
};

// state.SourceExe must name the file (the running program's own for the viewer).
AttachedArchive OpenAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile);

} // namespace vellumark::archive
