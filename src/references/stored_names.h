#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellumark::references {

// A path below the book's root, one component per folder and the name last.
using RelativePath = std::vector<std::string>;

std::string JoinPath(const RelativePath& path);

// The names the extraction wrote, looked up the way the Windows system a book was made on would:
// ASCII letters folded, Windows-1252 bytes read as the characters they stand for. When several stored names
// fold to the same one, the one extracted last wins, as it would have overwritten the others there. Read-only
// once built, so threads may share it.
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

    // Every stored file, in extraction order, each spelling once.
    const std::vector<RelativePath>& Files() const { return files_; }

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
    std::vector<RelativePath> files_;
    std::unordered_set<std::string> exactFiles_;
    std::unordered_set<std::string> exactFolders_;
    std::unordered_map<std::string, RelativePath> fileByFolded_;
    std::unordered_map<std::string, RelativePath> folderByFolded_;
    // The spellings a later one replaced, in extraction order; few books have any.
    std::unordered_map<std::string, std::vector<RelativePath>> olderByFolded_;
};

} // namespace vellumark::references
