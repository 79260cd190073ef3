#include "archive/entry_scan.h"

#include "archive/archive_walk.h"
#include "archive/attached_archive.h"
#include "archive/entry_output.h"
#include "archive/entry_plan.h"
#include "archive/source_reader.h"
#include "archive/walk_end.h"
#include "support/unique_fd.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vellumark::archive {
namespace {

// Each decoding thread reads the entries it is given through its own buffer of this size: entries
// go to the threads in turn, so one thread's next entry lies a little further on.
constexpr std::size_t kWorkerReadBuffer = std::size_t{256} * 1024;
// Entries walked ahead of the decoding threads; keeps the walk from running far ahead of them.
constexpr std::size_t kQueuedEntries = 64;

struct EntryJob {
    WalkedEntry walked;
    ScannedEntry entry;
};

class DiscardOutput : public DecodedOutput {
public:
    void Write(const std::uint8_t* /*data*/, std::size_t /*n*/) override {}
};

// The entries walked but not yet decoded, handed from the walking thread to the decoding ones.
class JobQueue {
public:
    void Put(EntryJob job) {
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [this] { return jobs_.size() < kQueuedEntries; });
        jobs_.push_back(std::move(job));
        jobAdded_.notify_one();
    }
    void Close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        jobAdded_.notify_all();
    }
    // The next entry, or nothing once the walk is over and every entry was taken.
    std::optional<EntryJob> Take() {
        std::unique_lock lock(mutex_);
        jobAdded_.wait(lock, [this] { return !jobs_.empty() || closed_; });
        if (jobs_.empty()) {
            return std::nullopt;
        }
        EntryJob job = std::move(jobs_.front());
        jobs_.pop_front();
        roomLeft_.notify_one();
        return job;
    }

private:
    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::condition_variable roomLeft_;
    std::deque<EntryJob> jobs_;
    bool closed_ = false;
};

enum class EntryEnd { Whole, Unsupported, Damaged };

// Decodes one entry into out, as the extraction decodes it into its file.
EntryEnd DecodeEntry(SourceReader& reader, const WalkedEntry& entry, DecodedOutput& out) {
    const auto& h = entry.header;
    if ((h.flags & kFlagEncrypted) != 0 || (h.method != kMethodStored && h.method != kMethodDeflated)) {
        return EntryEnd::Unsupported;
    }
    if (h.method == kMethodStored) {
        for (std::uint64_t at = entry.dataOffset; at < entry.dataEnd;) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(entry.dataEnd - at, kStoredChunk));
            const auto piece = reader.View(at, want);
            if (piece.empty()) {
                return EntryEnd::Damaged;
            }
            out.Write(piece.data(), piece.size());
            at += piece.size();
        }
        return EntryEnd::Whole;
    }
    EntryDataInput input(reader, entry.dataOffset, entry.dataEnd);
    // An output that refuses bytes leaves the entry unread, which counts as damage: the book could
    // not be read whole.
    return InflateEntry(input, h.compressedSize, out) == InflateResult::Complete ? EntryEnd::Whole
                                                                                 : EntryEnd::Damaged;
}

// What the decoding threads found, gathered for the result.
class Findings {
public:
    void Add(EntryEnd end, const ScannedEntry& entry) {
        if (end == EntryEnd::Whole) {
            return;
        }
        const std::lock_guard lock(mutex_);
        (end == EntryEnd::Damaged ? damaged_ : unsupported_).emplace_back(entry.index, entry.name);
    }
    void Fail(std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        if (!error_) {
            error_ = std::move(error);
        }
    }
    void MoveInto(ScanResult& result) {
        if (error_) {
            std::rethrow_exception(error_);
        }
        result.damagedEntries = InArchiveOrder(damaged_);
        result.unsupportedEntries = InArchiveOrder(unsupported_);
    }

private:
    static std::vector<std::string> InArchiveOrder(std::vector<std::pair<std::size_t, std::string>>& found) {
        std::sort(found.begin(), found.end());
        std::vector<std::string> names;
        names.reserve(found.size());
        for (auto& [index, name] : found) {
            names.push_back(std::move(name));
        }
        return names;
    }

    std::mutex mutex_;
    std::vector<std::pair<std::size_t, std::string>> damaged_;
    std::vector<std::pair<std::size_t, std::string>> unsupported_;
    std::exception_ptr error_;
};

void DecodeEntries(int fd, JobQueue& jobs, const EntryOutputFactory& outputFor, Findings& findings) {
    SourceReader reader(fd, kWorkerReadBuffer);
    while (auto job = jobs.Take()) {
        try {
            std::unique_ptr<DecodedOutput> out = outputFor ? outputFor(job->entry) : nullptr;
            DiscardOutput discard;
            findings.Add(DecodeEntry(reader, job->walked, out ? *out : discard), job->entry);
        } catch (...) {
            // The rest is still taken, so the walk never waits on a full queue.
            findings.Fail(std::current_exception());
        }
    }
}

} // namespace

ScanResult ScanAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile,
                               const EntryOutputFactory& outputFor, unsigned workers) {
    ScanResult result;
    ExtractionState located = state;
    if (located.SourceExe.empty()) {
        located.SourceExe = ProgramOwnPath();
    }
    AttachedArchive archive = OpenAttachedArchive(located, searchSignatureInOtherFile);
    result.archiveStart = archive.archiveStart;
    result.problems = archive.problems;
    if (!archive.Readable()) {
        return result;
    }
    const support::UniqueFd& source = archive.source;
    SourceReader reader(source.Get());
    const auto start = static_cast<std::uint64_t>(result.archiveStart);

    JobQueue jobs;
    Findings findings;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
        threads.emplace_back([&] { DecodeEntries(source.Get(), jobs, outputFor, findings); });
    }
    ArchiveWalk walk(reader, start);
    std::string lastName;
    try {
        while (auto walked = walk.Next()) {
            const EntryPlan plan = PlanEntry(walked->name);
            if (walked->nameTooLong || plan.kind == EntryPlan::Kind::Refused ||
                plan.kind == EntryPlan::Kind::Empty) {
                continue;
            }
            result.items.push_back(plan.item);
            if (plan.kind == EntryPlan::Kind::Folder) {
                continue;
            }
            lastName = walked->name;
            ScannedEntry entry{result.items.size() - 1, plan.item, walked->name};
            jobs.Put({std::move(*walked), std::move(entry)});
        }
    } catch (...) {
        jobs.Close();
        throw;
    }
    jobs.Close();
    threads.clear();
    findings.MoveInto(result);

    RecordWalkEnd(walk, reader, lastName, result);
    return result;
}

} // namespace vellumark::archive
