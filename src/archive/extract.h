#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::archive {

// The first ten bytes of the local header of a book's first entry: "PK" 3 4, version 20,
// flags 0x0002, method 8. Assembled at run time so that no built program holds a copy of it
// ahead of the book appended to it.
std::string ArchiveSignature();

// The running program's own executable (/proc/self/exe resolved).
std::string ProgramOwnPath();

// What one extraction run works on. The viewer keeps one for the whole process; tests and the
// book tool make their own.
struct ExtractionState {
    // The file that carries the archive; empty means the running program itself.
    std::string SourceExe;
    // SourceExe is a book file the viewer was given rather than its own program: its archive is
    // found by the signature search, wherever the program part the book carries ends. (Any other
    // file is read as a plain archive from its first byte.)
    bool SourceIsBookFile = false;
    // The folder entries are written into; ends with '/'.
    std::string ExtractRoot;
    // One full path per extracted entry, in archive order ('/' separated; folder entries end in '/').
    std::vector<std::string> ExtractedFileList;
};

struct ExtractOptions {
    // Search SourceExe for the signature even when it is not the running program (the book
    // tool inspects books it is not part of). Otherwise another file is read as a plain ZIP.
    bool searchSignatureInOtherFile = false;
    // Compare every entry's CRC-32 with its header; mismatches are reported in the result.
    bool verifyCrc = false;
    // Called now and then with the archive bytes handled so far and the archive's size, never
    // from two threads at once.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Threads writing entries side by side; 0: one per core.
    unsigned workers = 0;
    // Asked before each entry and, within one, before every piece read (64 KB) or written (32 KB
    // to 128 KB), so that even an entry that decodes to gigabytes ends soon after it answers true
    // (the viewer is ending): the extraction then stops where it is (ExtractResult::stopped).
    // Asked from every thread that writes entries, at once.
    std::function<bool()> stopRequested;
};

// A problem the reader is told about, met while extracting; the extraction goes on past it where
// it can.
struct ExtractionProblem {
    enum class Kind {
        // The file was shorter than the archive's start once it came to be read (it shrank after
        // the signature was found): nothing is extracted.
        ArchiveNotFound,
        // An entry's output file could not be closed; its data may be incomplete.
        EntryNotClosed,
        // An entry with an empty stored name ended the walk; the entries after it are missing.
        EntryNameMissing,
    };
    Kind kind;
    // The entry's name as stored; empty for a problem of the whole archive.
    std::string entry;
    // What the reader is shown about it.
    std::string message;
    bool operator==(const ExtractionProblem&) const = default;
};

struct ExtractResult {
    // In the order they were met.
    std::vector<ExtractionProblem> problems;
    // Offset of the archive in SourceExe, or -1 when none was found (nothing extracted).
    std::int64_t archiveStart = -1;
    // Names (as stored) of entries whose data could not be decoded or ran past the end of the file;
    // with verifyCrc also those whose CRC-32 did not check out.
    std::vector<std::string> damagedEntries;
    // Empty when the walk of the local headers ended at the central directory (or the end record),
    // as every sound archive does; otherwise where and why it ended early, naming the entry.
    std::string endProblem;
    // Entries written as empty files because their method is neither stored nor deflated, or
    // because they are encrypted (the viewer holds no password for them).
    std::vector<std::string> unsupportedEntries;
    // Entries whose file could not be created, written or closed.
    std::vector<std::string> unwrittenEntries;
    // The archive ends before its own end (its central directory): the book file was cut short,
    // and entries after the cut are missing.
    bool cutShort = false;
    // ExtractOptions::stopRequested ended the extraction: the entries being written are cut short
    // and those not begun are missing (ExtractedFileList names every entry walked, for their
    // removal). That is no fault of the book, and nothing more is reported about it: the lists
    // above hold what was met before.
    bool stopped = false;
};

// Finds the archive in state.SourceExe and writes every entry under extractRoot (which must
// exist; it becomes state.ExtractRoot), filling state.ExtractedFileList. Nothing is ever written
// outside extractRoot, and the process's current directory is left alone. Problems the reader
// must see are recorded in the result, never shown here; an extractRoot that cannot be opened
// throws std::system_error naming it. A source that cannot be opened, or holds no archive,
// extracts nothing and records nothing. Entries are written on several threads (see
// BookExtraction); the files, the names and the findings are those of writing them one after the
// other in archive order.
ExtractResult ExtractAttachedArchive(ExtractionState& state, const std::string& extractRoot,
                                     const ExtractOptions& options = {});

// One local header as the extraction walk meets it.
struct ArchiveEntryInfo {
    std::string name; // as stored (cut at a zero byte)
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::int64_t headerOffset = 0; // in SourceExe
    bool extracted = true;         // false for names the extraction refuses (they are not written)
};

// The entries the extraction would meet, walked by the same code, without writing anything.
std::vector<ArchiveEntryInfo> ListAttachedArchive(const ExtractionState& state,
                                                  bool searchSignatureInOtherFile = false);

// Offset of the archive in state.SourceExe, or -1.
std::int64_t LocateAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile = false);

// Removes every file in state.ExtractedFileList and the folders made for them, up to and
// excluding state.ExtractRoot.
void DeleteExtractedFiles(ExtractionState& state);

} // namespace vellumark::archive
