#pragma once

#include "archive/extract.h"

#include <functional>

namespace vellumark::archive {

// The points where tests put faults into an extraction that the file system will not produce on
// demand.
struct ExtractionSeams {
    // Closes an entry's output file; nonzero (with errno set) is a failure.
    std::function<int(int fd)> closeOutput;
};

ExtractResult ExtractAttachedArchiveWith(ExtractionState& state, const std::string& extractRoot,
                                         const ExtractOptions& options, const ExtractionSeams& seams);

} // namespace vellumark::archive
