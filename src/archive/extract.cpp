/*
 * Runs one extraction by building a BookExtraction over the state, root, options and seams,
 * letting it write the remaining entries on options.workers threads, and returning its result.
 */
#include "archive/extract.h"

#include "archive/book_extraction.h"
#include "archive/extraction_seams.h"

namespace vellumark::archive {

ExtractResult ExtractAttachedArchiveWith(ExtractionState& state, const std::string& extractRoot,
                                         const ExtractOptions& options, const ExtractionSeams& seams) {
    BookExtraction extraction(state, extractRoot, options, seams);
    extraction.ExtractRest(options.workers);
    return extraction.Result();
}

ExtractResult ExtractAttachedArchive(ExtractionState& state, const std::string& extractRoot,
                                     const ExtractOptions& options) {
    // Passes default-constructed seams, leaving closeOutput empty.
    return ExtractAttachedArchiveWith(state, extractRoot, options, {});
}

} // namespace vellumark::archive
