#pragma once

#include "archive/extract.h"
#include "archive/extraction_seams.h"
#include "archive/local_header.h"
#include "support/unique_fd.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellumark::archive {

// A book's extraction in two steps: its local headers are walked first, reading nothing else, so
// that every name is known before any file is written; then the entries are written, those asked
// for first (Ensure: what the first page needs) and the rest on several threads (ExtractRest).
//
// Entries that land on the same file form one group, written on one thread in archive order: the
// same name stored twice, and the same name written another way ("./p.htm", "d\p.htm", "d//p.htm",
// another ASCII letter case, Windows-1252 bytes for UTF-8 ones; see EntryPlan::diskKey). So the
// later entry always wins whole, and the links made for letter case find every spelling written.
// Different groups are different files, so they are written side by side. Safe to use from
// several threads.
class BookExtraction {
public:
    // Finds the archive in state.SourceExe (empty: the running program) and walks its headers;
    // state.ExtractRoot and state.ExtractedFileList are then set as the whole extraction leaves them,
    // though no file is written yet. extractRoot must exist; one that cannot be opened throws
    // std::system_error naming it. options.stopRequested is asked before each header walked, as
    // before each piece of every entry later.
    BookExtraction(ExtractionState& state, const std::string& extractRoot, ExtractOptions options,
                   ExtractionSeams seams = {});
    // Stops, and waits for the threads of ExtractRest.
    ~BookExtraction();
    BookExtraction(const BookExtraction&) = delete;
    BookExtraction& operator=(const BookExtraction&) = delete;

    // Writes now, on this thread, every entry whose item (below the extraction folder, as
    // ExtractedFileList names it there) lands on the file `item` names (see DiskKeyOf); waits instead while
    // another thread writes them. Returns at once when they are written, when there are none, or
    // after a stop.
    void Ensure(std::string_view item);

    // Writes every entry not written yet, `workers` threads at a time (0: one per core), and returns
    // when all are written or a stop ended the work.
    void ExtractRest(unsigned workers = 0);

    // Every entry is written (or the extraction was stopped, and nothing more will be).
    bool Finished() const;

    // Ends the work soon: entries being written are cut short, the others are left; Ensure and
    // ExtractRest return.
    void Stop();

    // What the extraction met so far, each list in archive order, as ExtractAttachedArchive
    // reports it once every entry is written.
    ExtractResult Result() const;

    static unsigned DefaultWorkers();

private:
    struct Entry {
        std::string name; // as stored
        LocalHeader header;
        std::uint64_t headerOffset = 0;
        std::uint64_t dataOffset = 0;
        std::uint64_t dataEnd = 0;
        std::uint64_t span = 0; // from its header to the next one: the archive bytes it stands for
        std::size_t nextInGroup = kNoEntry; // the group's next entry in archive order
    };
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
    // What writing one entry met; kept per entry so that the result lists them in archive order.
    struct Finding {
        bool begun = false;
        bool notClosed = false;
        bool unsupported = false;
        bool unwritten = false;
        bool damaged = false;
    };
    enum class GroupState { Waiting, Running, Done };
    // Most groups hold one entry; the others chain theirs through Entry::nextInGroup.
    struct Group {
        std::size_t first = 0;
        std::size_t last = 0;
        GroupState state = GroupState::Waiting;
    };
    class Worker;

    std::optional<std::size_t> GroupOf(const std::string& diskKey) const;
    bool StopRequested() const;
    bool Claim(std::size_t group);
    void WriteGroup(std::size_t group, Worker& worker);
    void WriteEntry(std::size_t index, Worker& worker);
    void CountProgress(std::uint64_t bytes);

    const ExtractOptions options_;
    const ExtractionSeams seams_;
    const std::function<bool()> stopAsked_;
    support::UniqueFd root_;
    support::UniqueFd source_;
    std::uint64_t archiveBytes_ = 0;

    std::vector<Entry> entries_;
    std::vector<Group> groups_;
    // Each group by a hash of its disk key (see EntryPlan::diskKey), which its first entry's name
    // gives again: no key is kept, however long the names.
    std::unordered_multimap<std::size_t, std::size_t> groupByKey_;
    // The archive's findings before any entry is written (the walk's, and a book that shrank).
    ExtractResult walked_;

    mutable std::mutex mutex_;
    std::condition_variable groupDone_;
    std::vector<Finding> findings_;
    std::size_t groupsDone_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> nextGroup_{0};

    std::mutex progressMutex_;
    std::atomic<std::uint64_t> bytesHandled_{0};
    std::uint64_t progressShown_ = 0;
};

} // namespace vellumark::archive
