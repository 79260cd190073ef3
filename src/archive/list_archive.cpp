/*
 * Lists the entries of the book attached to the program, or of another file, by locating the
 * archive's start and walking its local headers. A failure to open, locate or reach the start
 * gives an empty list. An entry counts as extracted only when its name is not too long and plans
 * as a file or folder.
 */
#include "archive/archive_walk.h"
#include "archive/entry_plan.h"
#include "archive/extract.h"
#include "support/unique_fd.h"

namespace vellumark::archive {

std::vector<ArchiveEntryInfo> ListAttachedArchive(const ExtractionState& state,
                                                  bool searchSignatureInOtherFile) {
    std::vector<ArchiveEntryInfo> entries;
    const std::string source = state.SourceExe.empty() ? ProgramOwnPath() : state.SourceExe;
    support::UniqueFd fd = OpenRegularFile(source);
    if (!fd.Valid()) {
        return entries;
    }
    ExtractionState located = state;
    located.SourceExe = source;
    // The locator is given the resolved path, so it searches the same file the descriptor above
    // has open.
    const std::int64_t start = LocateAttachedArchive(located, searchSignatureInOtherFile);
    if (start < 0) {
        return entries;
    }
    SourceReader reader(fd.Get());
    // A start past the file's end leaves no headers to walk.
    if (static_cast<std::uint64_t>(start) > reader.Size()) {
        return entries;
    }
    ArchiveWalk walk(reader, static_cast<std::uint64_t>(start));
    while (auto entry = walk.Next()) {
        ArchiveEntryInfo info;
        info.name = entry->name;
        info.flags = entry->header.flags;
        info.method = entry->header.method;
        info.crc32 = entry->header.crc32;
        info.compressedSize = entry->header.compressedSize;
        info.uncompressedSize = entry->header.uncompressedSize;
        info.headerOffset = static_cast<std::int64_t>(entry->headerOffset);
        const auto kind = PlanEntry(entry->name).kind;
        info.extracted =
            !entry->nameTooLong && (kind == EntryPlan::Kind::File || kind == EntryPlan::Kind::Folder);
        entries.push_back(std::move(info));
    }
    return entries;
}

} // namespace vellumark::archive
