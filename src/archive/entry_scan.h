#pragma once

#include "archive/extract.h"
#include "archive/inflate/inflate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellumark::archive {

// One file entry, as the extraction would write it.
struct ScannedEntry {
    std::size_t index = 0; // its place in ScanResult::items
    std::string item;      // below the extraction folder, as ExtractedFileList names it without the folder
    std::string name;      // as stored
};

// What reading a book's entries met: the extraction's findings, without those that only writing
// files can meet.
struct ScanResult {
    std::int64_t archiveStart = -1; // -1: no archive found, nothing read
    // Every item the extraction would list (folders end in '/'), in archive order.
    std::vector<std::string> items;
    std::vector<ExtractionProblem> problems;
    // In archive order, as ExtractResult names them.
    std::vector<std::string> damagedEntries;
    std::vector<std::string> unsupportedEntries;
    std::string endProblem;
    bool cutShort = false;
};

// Made on the thread that decodes an entry, to receive its decoded bytes; nullptr when the caller
// has no use for them (the entry is still decoded, so damage is found all the same). The output
// is destroyed on that thread once the entry ends, whole or damaged.
using EntryOutputFactory = std::function<std::unique_ptr<DecodedOutput>(const ScannedEntry&)>;

// Reads every file entry of the book in state.SourceExe by the extraction's rules (the same walk,
// the same names refused, the same decoder) without writing anything, decoding entries on
// `workers` threads at once (at least one). Each entry's output sees its own bytes in order, on
// one thread; outputs of different entries run at the same time.
ScanResult ScanAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile,
                               const EntryOutputFactory& outputFor, unsigned workers);

} // namespace vellumark::archive
