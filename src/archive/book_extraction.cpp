#include "archive/book_extraction.h"

#include "archive/archive_walk.h"
#include "archive/attached_archive.h"
#include "archive/entry_output.h"
#include "archive/entry_plan.h"
#include "archive/folder_chain.h"
#include "archive/inflate/inflate.h"
#include "archive/source_reader.h"
#include "archive/walk_end.h"
#include "support/paths.h"
#include "support/text_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

namespace vellumark::archive {
namespace {

// The walk reads a header and its name at a time; a small buffer keeps it from reading the entries'
// data, which the writing threads read once, each through a buffer of its own.
constexpr std::size_t kWalkBuffer = 4096;
constexpr std::size_t kWriterBuffer = std::size_t{256} * 1024;
// Progress is told after at least this much of the archive is handled (and at the end).
constexpr std::uint64_t kProgressStep = std::uint64_t{1} << 20;
// More threads than this only contend for the disk.
constexpr unsigned kMostWorkers = 8;

// Consecutive entries mostly share a folder; keeping the last one open spares walking the whole
// chain again for each of them.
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

// An entry's compressed bytes, read only as long as no stop is requested (an entry whose blocks
// decode to little or nothing still ends soon after a stop), and counted for the progress.
template <class CountRead> class WatchedInput : public CompressedInput {
public:
    WatchedInput(EntryDataInput& input, const std::function<bool()>& stop, CountRead count)
        : input_(input), stop_(stop), count_(count) {}

    std::size_t Read(std::uint8_t* buf, std::size_t n) override {
        if (stop_()) {
            throw DecodingStopped();
        }
        const std::size_t got = input_.Read(buf, n);
        count_(got);
        return got;
    }

private:
    EntryDataInput& input_;
    const std::function<bool()>& stop_;
    CountRead count_;
};

} // namespace

// What one writing thread keeps from entry to entry.
class BookExtraction::Worker {
public:
    Worker(int source, int root) : reader(source, kWriterBuffer), folders(root) {}
    SourceReader reader;
    FolderCache folders;
};

unsigned BookExtraction::DefaultWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
}

BookExtraction::BookExtraction(ExtractionState& state, const std::string& extractRoot, ExtractOptions options,
                               ExtractionSeams seams)
    : options_(std::move(options)), seams_(std::move(seams)), stopAsked_([this] { return StopRequested(); }) {
    state.ExtractedFileList.clear();
    state.ExtractRoot = support::WithTrailingSlash(extractRoot);
    root_ = OpenRootFolder(state.ExtractRoot);
    if (!root_.Valid()) {
        throw std::system_error(errno, std::generic_category(),
                                "Cannot open the extraction folder " + state.ExtractRoot);
    }
    if (state.SourceExe.empty()) {
        state.SourceExe = ProgramOwnPath();
    }
    // Nothing to open or no archive inside: the book is simply empty, and nothing is reported.
    AttachedArchive archive =
        OpenAttachedArchive(state, options_.searchSignatureInOtherFile || state.SourceIsBookFile);
    walked_.archiveStart = archive.archiveStart;
    walked_.problems = archive.problems;
    if (!archive.Readable()) {
        return;
    }
    source_ = std::move(archive.source);
    SourceReader reader(source_.Get(), kWalkBuffer);
    const auto start = static_cast<std::uint64_t>(walked_.archiveStart);
    // A file that shrinks while it is read ends the walk; the progress never counts below zero.
    archiveBytes_ = reader.Size() - std::min(start, reader.Size());

    ArchiveWalk walk(reader, start);
    std::size_t lastFile = kNoEntry;
    while (auto walkedEntry = walk.Next()) {
        if (StopRequested()) {
            stopped_ = true;
            findings_.resize(entries_.size());
            return;
        }
        const EntryPlan plan = PlanEntry(walkedEntry->name);
        if (walkedEntry->nameTooLong || plan.kind == EntryPlan::Kind::Refused ||
            plan.kind == EntryPlan::Kind::Empty) {
            continue;
        }
        state.ExtractedFileList.push_back(state.ExtractRoot + plan.item);
        const std::uint64_t next = std::max(walkedEntry->dataEnd, walkedEntry->headerOffset);
        entries_.push_back({std::move(walkedEntry->name), walkedEntry->header, walkedEntry->headerOffset,
                            walkedEntry->dataOffset, walkedEntry->dataEnd, next - walkedEntry->headerOffset});
        const std::size_t index = entries_.size() - 1;
        if (const auto group = GroupOf(plan.diskKey)) {
            Group& chain = groups_[*group];
            entries_[chain.last].nextInGroup = index;
            chain.last = index;
        } else {
            groupByKey_.emplace(std::hash<std::string>{}(plan.diskKey), groups_.size());
            groups_.push_back({index, index, GroupState::Waiting});
        }
        if (plan.kind == EntryPlan::Kind::File) {
            lastFile = index;
        }
    }
    RecordWalkEnd(walk, reader, lastFile == kNoEntry ? std::string() : entries_[lastFile].name, walked_);
    findings_.resize(entries_.size());
}

std::optional<std::size_t> BookExtraction::GroupOf(const std::string& diskKey) const {
    const auto [first, last] = groupByKey_.equal_range(std::hash<std::string>{}(diskKey));
    for (auto group = first; group != last; ++group) {
        if (PlanEntry(entries_[groups_[group->second].first].name).diskKey == diskKey) {
            return group->second;
        }
    }
    return std::nullopt;
}

BookExtraction::~BookExtraction() {
    Stop();
}

bool BookExtraction::StopRequested() const {
    return stop_.load() || (options_.stopRequested && options_.stopRequested());
}

void BookExtraction::Stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    groupDone_.notify_all();
}

bool BookExtraction::Finished() const {
    const std::lock_guard lock(mutex_);
    return stop_ || stopped_ || groupsDone_ == groups_.size();
}

bool BookExtraction::Claim(std::size_t group) {
    const std::lock_guard lock(mutex_);
    if (groups_[group].state != GroupState::Waiting) {
        return false;
    }
    groups_[group].state = GroupState::Running;
    return true;
}

void BookExtraction::Ensure(std::string_view item) {
    const auto found = GroupOf(DiskKeyOf(item));
    if (!found || stopped_) {
        return;
    }
    const std::size_t group = *found;
    if (Claim(group)) {
        Worker worker(source_.Get(), root_.Get());
        WriteGroup(group, worker);
        return;
    }
    std::unique_lock lock(mutex_);
    groupDone_.wait(lock, [&] { return groups_[group].state == GroupState::Done || stop_ || stopped_; });
}

void BookExtraction::ExtractRest(unsigned workers) {
    const auto work = [this] {
        Worker worker(source_.Get(), root_.Get());
        // Groups are taken in the order of their first entries, so the threads read the archive
        // from its start to its end side by side.
        for (std::size_t group = nextGroup_++; group < groups_.size() && !stopped_; group = nextGroup_++) {
            if (Claim(group)) {
                WriteGroup(group, worker);
            }
        }
    };
    const auto count = static_cast<unsigned>(
        std::min<std::size_t>(workers == 0 ? DefaultWorkers() : workers, groups_.size()));
    {
        std::vector<std::jthread> threads;
        for (unsigned i = 1; i < count; ++i) {
            threads.emplace_back(work);
        }
        work();
    }
    // Groups another thread claimed (through Ensure) end there.
    std::unique_lock lock(mutex_);
    groupDone_.wait(lock, [&] { return groupsDone_ == groups_.size() || stop_ || stopped_; });
    lock.unlock();
    if (!stopped_ && options_.progress) {
        const std::lock_guard progressLock(progressMutex_);
        options_.progress(archiveBytes_, archiveBytes_);
    }
}

void BookExtraction::WriteGroup(std::size_t group, Worker& worker) {
    for (std::size_t index = groups_[group].first; index != kNoEntry; index = entries_[index].nextInGroup) {
        if (StopRequested()) {
            stopped_ = true;
            break;
        }
        WriteEntry(index, worker);
        if (stopped_) {
            break;
        }
    }
    const std::lock_guard lock(mutex_);
    groups_[group].state = GroupState::Done;
    ++groupsDone_;
    groupDone_.notify_all();
}

void BookExtraction::WriteEntry(std::size_t index, Worker& worker) {
    const Entry& entry = entries_[index];
    Finding finding;
    finding.begun = true;
    std::uint64_t counted = 0;
    const auto count = [&](std::size_t bytes) {
        counted += bytes;
        CountProgress(bytes);
    };
    const auto record = [&] {
        CountProgress(entry.span - std::min(counted, entry.span));
        const std::lock_guard lock(mutex_);
        findings_[index] = finding;
    };

    const EntryPlan plan = PlanEntry(entry.name);
    const int folder = worker.folders.Enter(plan.folders);
    if (plan.kind == EntryPlan::Kind::Folder) {
        record();
        return;
    }
    // O_NOFOLLOW: a link standing where the file goes is never written through.
    support::UniqueFd file(
        ::openat(folder, plan.fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        finding.unwritten = true;
        record();
        return;
    }
    EntryOutput out(file.Get(), options_.verifyCrc, stopAsked_);
    bool outputFailed = false;
    bool damaged = false;
    // Encrypted entries, and methods the viewer does not decode, are left as empty files.
    if ((entry.header.flags & kFlagEncrypted) != 0 ||
        (entry.header.method != kMethodStored && entry.header.method != kMethodDeflated)) {
        finding.unsupported = true;
    } else if (entry.header.method == kMethodStored) {
        switch (CopyStoredEntry(worker.reader, entry.dataOffset, entry.dataEnd, out, count)) {
        case StoredCopy::Complete:
            break;
        case StoredCopy::ShortData:
            damaged = true; // cut short by the end of the file
            break;
        case StoredCopy::OutputError:
            outputFailed = true;
            break;
        case StoredCopy::Stopped:
            stopped_ = true;
            return;
        }
    } else {
        EntryDataInput data(worker.reader, entry.dataOffset, entry.dataEnd);
        WatchedInput input(data, stopAsked_, count);
        switch (InflateEntry(input, entry.header.compressedSize, out)) {
        case InflateResult::Complete:
            break;
        case InflateResult::DataError:
            damaged = true;
            break;
        case InflateResult::OutputError:
            outputFailed = true;
            break;
        case InflateResult::Stopped:
            stopped_ = true;
            return;
        }
    }
    const int fd = file.Release();
    const int closed = seams_.closeOutput ? seams_.closeOutput(fd) : ::close(fd);
    finding.notClosed = closed != 0;
    if (!finding.unsupported) {
        if (outputFailed || closed != 0) {
            finding.unwritten = true;
        } else if (damaged || (options_.verifyCrc && out.Crc() != entry.header.crc32)) {
            finding.damaged = true;
        }
    }
    record();
}

void BookExtraction::CountProgress(std::uint64_t bytes) {
    if (!options_.progress) {
        return;
    }
    const std::uint64_t handled = bytesHandled_ += bytes;
    const std::lock_guard lock(progressMutex_);
    const std::uint64_t now = std::min(handled, archiveBytes_);
    if (now >= progressShown_ + kProgressStep) {
        progressShown_ = now;
        options_.progress(now, archiveBytes_);
    }
}

ExtractResult BookExtraction::Result() const {
    ExtractResult result;
    result.archiveStart = walked_.archiveStart;
    result.endProblem = walked_.endProblem;
    result.cutShort = walked_.cutShort;
    const std::lock_guard lock(mutex_);
    result.stopped = stopped_;
    // The archive's own problems come first, then each entry's, then how the walk ended, as they
    // would be met reading the archive from its start.
    for (const auto& problem : walked_.problems) {
        if (problem.kind != ExtractionProblem::Kind::EntryNameMissing) {
            result.problems.push_back(problem);
        }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Finding& finding = findings_[i];
        const std::string& name = entries_[i].name;
        if (finding.notClosed) {
            result.problems.push_back(
                {ExtractionProblem::Kind::EntryNotClosed, name, support::FileNamePart(name)});
        }
        if (finding.unsupported) {
            result.unsupportedEntries.push_back(name);
        } else if (finding.unwritten) {
            result.unwrittenEntries.push_back(name);
        } else if (finding.damaged) {
            result.damagedEntries.push_back(name);
        }
    }
    for (const auto& problem : walked_.problems) {
        if (problem.kind == ExtractionProblem::Kind::EntryNameMissing) {
            result.problems.push_back(problem);
        }
    }
    return result;
}

} // namespace vellumark::archive
