/*
 * Indexes a book's extracted names for exact lookups and for lookups that ignore ASCII case as a
 * Windows system would. The constructor walks the items in extraction order, storing each folder
 * once as its parent's index and its name, and each distinct file spelling once. Exact indexes are
 * keyed by parent and name. Folded indexes are keyed by a hash chained over the path's folded
 * components and point at the spelling extracted last. Every hash hit is confirmed against the
 * stored names, and case clashes found while building become olderByLatest_ at the end.
 */
#include "references/stored_names.h"

#include "references/reference_scan.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace vellumark::references {

std::string JoinPath(const RelativePath& path) {
    std::string joined;
    for (const auto& component : path) {
        // No separator goes before the first component: {"a", "b.htm"} joins as "a/b.htm".
        if (!joined.empty()) {
            joined += '/';
        }
        joined += component;
    }
    return joined;
}

namespace {

// Combines one more hash into `hash`, as boost's hash_combine does.
std::size_t Mix(std::size_t hash, std::size_t more) {
    return hash ^ (more + 0x9e3779b97f4a7c15ULL + (hash << 6U) + (hash >> 2U));
}

// Key of the exact indexes; different names may share a key, so ExactIn compares each hit's folder
// and name.
std::size_t NameHash(std::size_t folder, const std::string& name) {
    return Mix(std::hash<std::size_t>{}(folder), std::hash<std::string>{}(name));
}

// The hash of a path with ASCII letters folded, taken one component further.
constexpr std::size_t kFoldedSeed = 0x5bd1e995;
// The constructor and FoldedIn both step this from kFoldedSeed once per component in order, so
// their chains agree for the same path.
std::size_t FoldedStep(std::size_t hash, const std::string& component) {
    return Mix(hash, std::hash<std::string>{}(support::AsciiLower(component)));
}

// Only A to Z change; bytes from 0x80 up, such as UTF-8 or Windows-1252 letters, must match
// exactly.
char FoldedChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldedChar(x) == FoldedChar(y); });
}

// `path` with each component that is not UTF-8 read as Windows-1252, the form the extraction wrote
// such a name in; nothing when every component is UTF-8 already.
std::optional<RelativePath> InWindowsSpelling(const RelativePath& path) {
    // The copy is made only at the first component that is not UTF-8, so the common case allocates
    // nothing.
    std::optional<RelativePath> converted;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!support::IsValidUtf8(path[i])) {
            if (!converted) {
                converted = path;
            }
            (*converted)[i] = support::Windows1252ToUtf8(path[i]);
        }
    }
    return converted;
}

} // namespace

StoredNames::StoredNames(const std::string& root, const std::vector<std::string>& extractedFiles) {
    folders_.push_back({});
    RelativePath lastFolders;
    std::size_t lastFolder = kRoot;
    std::size_t lastFolded = kFoldedSeed;
    // Files whose folded spelling another one had before them: which of them lost is known at the end.
    std::vector<std::size_t> clashing;
    for (const auto& item : extractedFiles) {
        // The item must start with root and be longer than it, so root itself is skipped; with
        // root "book/", "book/a/b.htm" leaves "a/b.htm".
        if (item.size() <= root.size() || item.compare(0, root.size(), root) != 0) {
            continue;
        }
        const bool isFolder = item.back() == '/';
        const auto path = SplitRelativePath(std::string_view(item).substr(root.size()));
        if (!path || path->empty()) {
            continue;
        }
        // Folder components end here: for "a/b/c.htm" after "b", and for the folder item "a/b/"
        // after "b" too.
        const auto folderEnd =
            path->begin() + static_cast<std::ptrdiff_t>(isFolder ? path->size() : path->size() - 1);
        // Consecutive names mostly share their folders, which are then known already.
        if (!std::equal(path->begin(), folderEnd, lastFolders.begin(), lastFolders.end())) {
            lastFolders.assign(path->begin(), folderEnd);
            // The chain is rebuilt from the root, each prefix stored as a folder and made the
            // latest of its folded spelling; SetLatest's earlier index is dropped, so no shadowing
            // is kept for folders.
            lastFolder = kRoot;
            lastFolded = kFoldedSeed;
            for (auto at = path->begin(); at != folderEnd; ++at) {
                lastFolder = AddFolder(lastFolder, *at);
                lastFolded = FoldedStep(lastFolded, *at);
                SetLatest(folderByFolded_, folders_, lastFolded, path->begin(), at + 1, lastFolder);
            }
        }
        if (isFolder) {
            continue;
        }
        const std::string& name = path->back();
        std::size_t index = files_.size();
        // An exact repeat of a spelling reuses its index, so files_ keeps each spelling once.
        if (const auto known = ExactIn(fileByName_, files_, lastFolder, name)) {
            index = *known;
        } else {
            files_.push_back({lastFolder, name});
            fileByName_.emplace(NameHash(lastFolder, name), index);
        }
        // SetLatest returns the index this folded spelling pointed to before, or index when none
        // did. Trace: "A.htm" (0), then "a.htm" (1) gives before 0; "A.htm" again gives before 1
        // and points the spelling back to 0.
        const std::size_t before =
            SetLatest(fileByFolded_, files_, FoldedStep(lastFolded, name), path->begin(), path->end(), index);
        if (before != index) {
            clashing.push_back(before);
            clashing.push_back(index);
        }
    }
    // A file can be pushed many times; sorting and removing repeats leaves each once in index
    // order, so each older list stays in extraction order.
    std::sort(clashing.begin(), clashing.end());
    clashing.erase(std::unique(clashing.begin(), clashing.end()), clashing.end());
    for (const std::size_t file : clashing) {
        // In the trace above the latest of file 1 is file 0, so 1 is listed under 0; file 0 is its
        // own latest and is skipped.
        const auto latest = LatestFile(File(file));
        if (latest && *latest != file) {
            olderByLatest_[*latest].push_back(file);
        }
    }
    folders_.shrink_to_fit();
    files_.shrink_to_fit();
}

RelativePath StoredNames::PathOf(const Name& stored) const {
    RelativePath path;
    // Climbs parent indexes up to a name lying in the root, then reverses; the unnamed root entry
    // is never added.
    for (const Name* at = &stored;; at = &folders_[at->folder]) {
        path.push_back(at->name);
        if (at->folder == kRoot) {
            break;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool StoredNames::SpelledIgnoringCase(const Name& stored, Components begin, Components end) const {
    const Name* at = &stored;
    // Matches from the last component back while climbing parents; true only when the components
    // run out exactly at the root, so a shorter or longer stored path fails, as does an empty
    // range.
    for (auto component = end; component != begin;) {
        --component;
        if (at == nullptr || !SameIgnoringCase(at->name, *component)) {
            return false;
        }
        at = at->folder == kRoot ? nullptr : &folders_[at->folder];
    }
    return at == nullptr;
}

std::optional<std::size_t> StoredNames::ExactIn(const ByHash& byName, const std::vector<Name>& names,
                                                std::size_t folder, const std::string& name) {
    const auto [first, last] = byName.equal_range(NameHash(folder, name));
    for (auto candidate = first; candidate != last; ++candidate) {
        const Name& stored = names[candidate->second];
        if (stored.folder == folder && stored.name == name) {
            return candidate->second;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> StoredNames::ExactFolder(Components begin, Components end) const {
    std::size_t folder = kRoot;
    for (auto component = begin; component != end; ++component) {
        const auto inside = ExactIn(folderByName_, folders_, folder, *component);
        if (!inside) {
            return std::nullopt;
        }
        folder = *inside;
    }
    return folder;
}

std::size_t StoredNames::AddFolder(std::size_t parent, const std::string& name) {
    // Returns the existing index for a folder already stored under this spelling, so it is not
    // stored twice.
    if (const auto known = ExactIn(folderByName_, folders_, parent, name)) {
        return *known;
    }
    folders_.push_back({parent, name});
    folderByName_.emplace(NameHash(parent, name), folders_.size() - 1);
    return folders_.size() - 1;
}

std::size_t StoredNames::SetLatest(ByHash& byFolded, const std::vector<Name>& names, std::size_t foldedHash,
                                   Components begin, Components end, std::size_t index) const {
    const auto [first, last] = byFolded.equal_range(foldedHash);
    for (auto candidate = first; candidate != last; ++candidate) {
        if (SpelledIgnoringCase(names[candidate->second], begin, end)) {
            // The first stored name with the same folded spelling takes the new index, and its old
            // one is returned.
            return std::exchange(candidate->second, index);
        }
    }
    byFolded.emplace(foldedHash, index);
    return index;
}

std::optional<std::size_t> StoredNames::FoldedIn(const ByHash& byFolded, const std::vector<Name>& names,
                                                 const RelativePath& path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    std::size_t hash = kFoldedSeed;
    for (const auto& component : path) {
        hash = FoldedStep(hash, component);
    }
    const auto [first, last] = byFolded.equal_range(hash);
    for (auto candidate = first; candidate != last; ++candidate) {
        if (SpelledIgnoringCase(names[candidate->second], path.begin(), path.end())) {
            return candidate->second;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> StoredNames::LatestFile(const RelativePath& path) const {
    return FoldedIn(fileByFolded_, files_, path);
}

bool StoredNames::HasExactFile(const RelativePath& path) const {
    if (path.empty()) {
        return false;
    }
    // Every component but the last must form an exact folder chain from the root; the last is then
    // looked up as a file in that folder.
    const auto folder = ExactFolder(path.begin(), path.end() - 1);
    return folder && ExactIn(fileByName_, files_, *folder, path.back());
}

bool StoredNames::HasExactFolder(const RelativePath& path) const {
    return !path.empty() && ExactFolder(path.begin(), path.end());
}

std::optional<RelativePath> StoredNames::FileIgnoringCase(const RelativePath& path) const {
    auto found = LatestFile(path);
    if (!found) {
        // A name escaped in its Windows bytes ("caf%E9.htm"), which the book's own system resolved.
        if (const auto windows = InWindowsSpelling(path)) {
            found = LatestFile(*windows);
        }
    }
    // The stored spelling is returned, not the one asked for, which may differ in case or
    // encoding.
    return found ? std::optional(PathOf(files_[*found])) : std::nullopt;
}

std::optional<RelativePath> StoredNames::FolderIgnoringCase(const RelativePath& path) const {
    auto found = FoldedIn(folderByFolded_, folders_, path);
    if (!found) {
        if (const auto windows = InWindowsSpelling(path)) {
            found = FoldedIn(folderByFolded_, folders_, *windows);
        }
    }
    return found ? std::optional(PathOf(folders_[*found])) : std::nullopt;
}

std::vector<StoredNames::Shadowed> StoredNames::ShadowedFiles() const {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (const auto& [latest, older] : olderByLatest_) {
        for (const std::size_t file : older) {
            pairs.emplace_back(file, latest);
        }
    }
    // In extraction order, as the files were written.
    std::sort(pairs.begin(), pairs.end());
    std::vector<Shadowed> shadowed;
    shadowed.reserve(pairs.size());
    for (const auto& [older, latest] : pairs) {
        shadowed.push_back({File(older), File(latest)});
    }
    return shadowed;
}

std::vector<StoredNames::Shadowed> StoredNames::ShadowedFilesOf(const RelativePath& path) const {
    std::vector<Shadowed> shadowed;
    // Any spelling of the path first resolves to its latest file, whose older spellings are then
    // listed.
    const auto latest = LatestFile(path);
    if (!latest) {
        return shadowed;
    }
    if (const auto found = olderByLatest_.find(*latest); found != olderByLatest_.end()) {
        for (const std::size_t older : found->second) {
            shadowed.push_back({File(older), File(*latest)});
        }
    }
    return shadowed;
}

} // namespace vellumark::references
