#include "archive/extract.h"

#include "archive/archive_walk.h"
#include "archive/attached_archive.h"
#include "archive/entry_output.h"
#include "archive/entry_plan.h"
#include "archive/extraction_seams.h"
#include "archive/folder_chain.h"
#include "archive/inflate/inflate.h"
#include "archive/source_reader.h"
#include "archive/walk_end.h"
#include "support/paths.h"
#include "support/text_helpers.h"
#include "support/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vellumark::archive {
namespace {

// Consecutive entries mostly share a folder; keeping the last one open spares walking the
// whole chain again for each of them.
class FolderCache {
public:
    explicit FolderCache(int rootFd) : rootFd_(rootFd) {}

    int Enter(const std::vector<std::string>& folders) {
        if (!folder_.Valid() || folders != path_) {
            folder_ = MakeAndEnterFolders(rootFd_, folders);
            path_ = folders;
        }
        return folder_.Get();
    }

private:
    int rootFd_;
    std::vector<std::string> path_;
    support::UniqueFd folder_;
};

bool StopRequested(const ExtractOptions& options) {
    return options.stopRequested && options.stopRequested();
}

// An entry's compressed bytes, read only as long as no stop is requested: an entry whose blocks
// decode to little or nothing still ends soon after a stop.
class StoppableInput : public CompressedInput {
public:
    StoppableInput(EntryDataInput& input, const ExtractOptions& options) : input_(input), options_(options) {}

    std::size_t Read(std::uint8_t* buf, std::size_t n) override {
        if (StopRequested(options_)) {
            throw DecodingStopped();
        }
        return input_.Read(buf, n);
    }

private:
    EntryDataInput& input_;
    const ExtractOptions& options_;
};

// Writes one entry's data into its open output file; tells whether the data checked out.
struct EntryOutcome {
    bool unsupported = false;
    bool outputFailed = false;
    bool dataDamaged = false; // undecodable data, or stored data cut short by the end of the file
    bool stopped = false;
};

EntryOutcome WriteEntryData(SourceReader& reader, const WalkedEntry& entry, EntryOutput& out,
                            const ExtractOptions& options) {
    EntryOutcome outcome;
    const auto& h = entry.header;
    // Encrypted entries, and methods the viewer does not decode, are left as empty files.
    if ((h.flags & kFlagEncrypted) != 0 || (h.method != kMethodStored && h.method != kMethodDeflated)) {
        outcome.unsupported = true;
        return outcome;
    }
    if (h.method == kMethodStored) {
        switch (CopyStoredEntry(reader, entry.dataOffset, entry.dataEnd, out)) {
        case StoredCopy::Complete:
            break;
        case StoredCopy::ShortData:
            outcome.dataDamaged = true;
            break;
        case StoredCopy::OutputError:
            outcome.outputFailed = true;
            break;
        case StoredCopy::Stopped:
            outcome.stopped = true;
            break;
        }
        return outcome;
    }
    EntryDataInput data(reader, entry.dataOffset, entry.dataEnd);
    StoppableInput input(data, options);
    switch (InflateEntry(input, h.compressedSize, out)) {
    case InflateResult::Complete:
        break;
    case InflateResult::DataError:
        outcome.dataDamaged = true;
        break;
    case InflateResult::OutputError:
        outcome.outputFailed = true;
        break;
    case InflateResult::Stopped:
        outcome.stopped = true;
        break;
    }
    return outcome;
}

} // namespace

ExtractResult ExtractAttachedArchiveWith(ExtractionState& state, const std::string& extractRoot,
                                         const ExtractOptions& options, const ExtractionSeams& seams) {
    ExtractResult result;
    state.ExtractedFileList.clear();
    state.ExtractRoot = support::WithTrailingSlash(extractRoot);
    const support::UniqueFd root = OpenRootFolder(state.ExtractRoot);
    if (!root.Valid()) {
        throw std::system_error(errno, std::generic_category(),
                                "Cannot open the extraction folder " + state.ExtractRoot);
    }
    if (state.SourceExe.empty()) {
        state.SourceExe = ProgramOwnPath();
    }
    // Nothing to open or no archive inside: the book is simply empty, and nothing is reported.
    AttachedArchive archive = OpenAttachedArchive(state, options.searchSignatureInOtherFile);
    result.archiveStart = archive.archiveStart;
    result.problems = archive.problems;
    if (!archive.Readable()) {
        return result;
    }

    SourceReader reader(archive.source.Get());
    const auto start = static_cast<std::uint64_t>(result.archiveStart);
    // A file that shrinks while it is read ends the walk; the progress never counts below zero.
    const std::uint64_t total = reader.Size() - std::min(start, reader.Size());
    if (options.progress) {
        reader.OnRefill([&](std::uint64_t offset) {
            options.progress(std::min(offset, reader.Size()) - std::min(offset, start), total);
        });
    }

    FolderCache folders(root.Get());
    ArchiveWalk walk(reader, start);
    std::string lastName;
    while (auto entry = walk.Next()) {
        if (StopRequested(options)) {
            result.stopped = true;
            return result;
        }
        const EntryPlan plan = PlanEntry(entry->name);
        if (entry->nameTooLong || plan.kind == EntryPlan::Kind::Refused ||
            plan.kind == EntryPlan::Kind::Empty) {
            continue;
        }
        const int folder = folders.Enter(plan.folders);
        state.ExtractedFileList.push_back(state.ExtractRoot + plan.item);
        if (plan.kind == EntryPlan::Kind::Folder) {
            continue;
        }
        // O_NOFOLLOW: a link standing where the file goes is never written through.
        support::UniqueFd file(::openat(folder, plan.fileName.c_str(),
                                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.Valid()) {
            result.unwrittenEntries.push_back(entry->name);
            continue;
        }
        EntryOutput out(file.Get(), options.verifyCrc, options.stopRequested);
        const EntryOutcome outcome = WriteEntryData(reader, *entry, out, options);
        if (outcome.stopped) {
            result.stopped = true;
            return result;
        }
        const int fd = file.Release();
        const int closed = seams.closeOutput ? seams.closeOutput(fd) : ::close(fd);
        if (closed != 0) {
            result.problems.push_back(
                {ExtractionProblem::Kind::EntryNotClosed, entry->name, support::FileNamePart(entry->name)});
        }
        if (outcome.unsupported) {
            result.unsupportedEntries.push_back(entry->name);
        } else if (outcome.outputFailed || closed != 0) {
            result.unwrittenEntries.push_back(entry->name);
        } else if (outcome.dataDamaged || (options.verifyCrc && out.Crc() != entry->header.crc32)) {
            result.damagedEntries.push_back(entry->name);
        }
        lastName = entry->name;
        if (options.fileWritten && closed == 0) {
            options.fileWritten(state.ExtractedFileList.back());
        }
    }
    RecordWalkEnd(walk, reader, lastName, result);
    if (options.progress) {
        options.progress(total, total);
    }
    return result;
}

ExtractResult ExtractAttachedArchive(ExtractionState& state, const std::string& extractRoot,
                                     const ExtractOptions& options) {
    return ExtractAttachedArchiveWith(state, extractRoot, options, {});
}

} // namespace vellumark::archive
