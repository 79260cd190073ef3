#pragma once

#include "references/case_aliases.h"
#include "references/stored_file_gate.h"
#include "references/stored_names.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vellumark::references {

// Lets a book written on a case-insensitive system find its own files here: every reference its
// pages and style sheets make, in whatever letter case (and with '\' for '/'), is given a link
// under that spelling to the stored file (see CaseAliases).
//
// The page about to be shown is settled at once, with the frames, pictures and style sheets it
// loads; the rest of the book is settled by one worker thread that only reads the extracted files
// and makes links in the extraction folder. An address the browser is about to load is settled
// on the spot as well, so a link followed before the worker reached its page, or an address made
// by a script, still finds its file. Each file is read once, under a lock, so a page is never
// read while the page hooks rewrite it: they do so only after its settling has returned.
class ReferenceSettler {
public:
    // `root`: the extraction folder, ending with '/'. `extractedFiles`: what the extraction wrote,
    // in order (see archive::ExtractionState). `endRequested` (when set) tells that the viewer is
    // ending: it is asked before every reference settled and every link made, and once it answers
    // true every settling returns at once, however much of a hostile book's references is left.
    // `gate` (when set; it must outlive the settler) is asked for each stored file before it is
    // read or a link is made to it: the rest of the book may still be on its way to disk. Links
    // found on a page are left to the moment they are followed.
    ReferenceSettler(std::string root, const std::vector<std::string>& extractedFiles,
                     std::function<bool()> endRequested = {}, StoredFileGate* gate = nullptr);
    // Stops and joins the worker. Links stay until RemoveLinks.
    ~ReferenceSettler();
    ReferenceSettler(const ReferenceSettler&) = delete;
    ReferenceSettler& operator=(const ReferenceSettler&) = delete;

    // Makes each stored file that a later one in another letter case would have overwritten a
    // link to that later one. Call before anything is read from the book, or, with a gate, once
    // the whole book is written (files asked of the gate have theirs at once).
    void LinkShadowedFiles();

    // For an absolute path about to be shown: a missing file inside the extraction folder is
    // looked up ignoring case and linked under this spelling; a page or style sheet is scanned
    // with what it loads. True when a file exists under `path` afterwards. Paths outside the
    // extraction folder are left alone.
    bool SettleAddress(const std::string& path);

    // For an absolute path inside the extraction folder: returns once the stored file it names (in
    // any letter case) is written, with its links for letter case; a folder the book stores under
    // that very spelling is made. Without a gate, returns at once.
    void EnsureFile(const std::string& path);

    // Scans every page and style sheet of the book now, on this thread.
    void SettleAll();

    // Starts the worker that settles the rest of the book; StopBackground ends and joins it.
    void StartBackground();
    void StopBackground();

    // Removes every link made for a reference (call after StopBackground).
    void RemoveLinks();
    std::vector<std::string> Links() const { return aliases_.Made(); }

    // How much of the distinct references of one file are remembered, so that each is settled
    // once; beyond it, references are settled every time they come.
    static constexpr std::size_t MaxSeenReferenceBytes = 4 * 1024 * 1024;

private:
    // Scans one stored file (once per run); returns the stored pages and style sheets it loads.
    std::vector<RelativePath> ScanOnce(const RelativePath& file);
    bool StopAsked() const { return stop_.load() || (endRequested_ && endRequested_()); }
    void SettleWithWhatItLoads(const RelativePath& file);
    void EnsureWritten(const RelativePath& stored);

    const std::string root_;
    const StoredNames names_;
    CaseAliases aliases_;
    std::mutex scanMutex_;
    std::unordered_set<std::string> scanned_;
    std::atomic<bool> stop_{false};
    const std::function<bool()> endRequested_;
    StoredFileGate* const gate_;
    std::thread worker_;
};

} // namespace vellumark::references
