#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellumark::references {

// A path below the book's root, one component per folder and the name last.
using RelativePath = std::vector<std::string>;

std::string JoinPath(const RelativePath& path);

// The names the extraction wrote, looked up the way the Windows system a book was made on would:
// ASCII letters folded, Windows-1252 bytes read as the characters they stand for. When several stored names
// fold to the same one, the one extracted last wins, as it would have overwritten the others there. Read-only
// once built, so threads may share it.
//
// Names are kept compactly, so that a book's cost does not grow with how deep or long its names
// are: each folder once, as its own name and the folder it lies in, and each file as its own name
// and its folder. The lookups are keyed by hashes of what they look for, each hit checked against
// the names themselves; no whole path is kept.
class StoredNames {
public:
    // `extractedFiles`: full paths in extraction order ('/'-separated, folders ending in '/');
    // items outside `root` or climbing out of it are left out.
    StoredNames(const std::string& root, const std::vector<std::string>& extractedFiles);

    bool HasExactFile(const RelativePath& path) const;
    // A folder some stored name passes through under exactly this spelling.
    bool HasExactFolder(const RelativePath& path) const;
    // The stored file or folder that `path` names ignoring case, as a Windows system resolved it: a
    // component in Windows-1252 bytes (a link escaped as "caf%E9.htm") names the stored name that
    // the extraction wrote in UTF-8 ("café.htm"). Nothing when none.
    std::optional<RelativePath> FileIgnoringCase(const RelativePath& path) const;
    std::optional<RelativePath> FolderIgnoringCase(const RelativePath& path) const;

    // The stored files, in extraction order, each spelling once: File(0) to File(FileCount() - 1),
    // and the last component of each alone (no path is made for it).
    std::size_t FileCount() const { return files_.size(); }
    RelativePath File(std::size_t index) const { return PathOf(files_[index]); }
    const std::string& FileName(std::size_t index) const { return files_[index].name; }

    // Stored files that the extraction of a later name in another letter case would have replaced
    // there, each with that latest name.
    struct Shadowed {
        RelativePath older;
        RelativePath latest;
    };
    std::vector<Shadowed> ShadowedFiles() const;
    // Those of them that `path` names ignoring case.
    std::vector<Shadowed> ShadowedFilesOf(const RelativePath& path) const;

private:
    // A stored folder or file: the index of the folder it lies in (in folders_) and its own name.
    struct Name {
        std::size_t folder = 0;
        std::string name;
    };
    // folders_[kRoot] stands for the root itself, which has no name.
    static constexpr std::size_t kRoot = 0;
    using Components = std::vector<std::string>::const_iterator;
    using ByHash = std::unordered_multimap<std::size_t, std::size_t>;

    RelativePath PathOf(const Name& stored) const;
    bool SpelledIgnoringCase(const Name& stored, Components begin, Components end) const;
    std::optional<std::size_t> ExactFolder(Components begin, Components end) const;
    static std::optional<std::size_t> ExactIn(const ByHash& byName, const std::vector<Name>& names,
                                              std::size_t folder, const std::string& name);
    std::optional<std::size_t> FoldedIn(const ByHash& byFolded, const std::vector<Name>& names,
                                        const RelativePath& path) const;
    std::optional<std::size_t> LatestFile(const RelativePath& path) const;
    std::size_t AddFolder(std::size_t parent, const std::string& name);
    std::size_t SetLatest(ByHash& byFolded, const std::vector<Name>& names, std::size_t foldedHash,
                          Components begin, Components end, std::size_t index) const;

    std::vector<Name> folders_;
    std::vector<Name> files_;
    // By a hash of the folder it lies in and its own name.
    ByHash folderByName_;
    ByHash fileByName_;
    // By a hash of its whole path with ASCII letters folded: the one extracted last of each folded
    // spelling.
    ByHash folderByFolded_;
    ByHash fileByFolded_;
    // The spellings a later one replaced, in extraction order, by that latest one; few books have any.
    std::unordered_map<std::size_t, std::vector<std::size_t>> olderByLatest_;
};

} // namespace vellumark::references
