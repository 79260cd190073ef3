#pragma once

#include "references/stored_names.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vellumark::references {

// Makes a book's names reachable in any letter case, as they were on the system the book was
// written on, by symbolic links inside the extraction folder: "IMAGES" -> "images" for a folder,
// "Logo.PNG" -> "logo.png" beside a file. Every link is relative and names a stored file or folder
// below the root, so it never leads outside. Nothing is ever written through a link this object did
// not make. Safe to call from several threads.
class CaseAliases {
public:
    // `root`: the extraction folder, ending with '/'.
    CaseAliases(std::string root, const StoredNames& names);
    ~CaseAliases() = default;
    CaseAliases(const CaseAliases&) = delete;
    CaseAliases& operator=(const CaseAliases&) = delete;

    // Makes `reference` reach the stored file it names ignoring case. True when something exists
    // under that spelling afterwards (it may have existed before); false when no stored file
    // matches, the way there is blocked by something that is not a folder, or the book has made
    // all the links it may (LinkLimit).
    bool Reach(const RelativePath& reference);

    // Replaces each stored file that a later one in another letter case would have overwritten by
    // a link to that later one, so even its exact spelling reaches the latest content. `stop`
    // (when given) is asked before each link; once it answers true the rest stay as stored.
    void LinkShadowedFiles(const std::function<bool()>& stop = {});
    // The same for the spellings of `file` alone, once they are all written.
    void LinkShadowedFilesOf(const RelativePath& file);

    // Removes every link made by Reach, newest first (links made by LinkShadowedFiles carry the
    // stored names and go with the extracted files).
    void RemoveAll();

    // Relative paths of the links made by Reach, in the order they were made.
    std::vector<std::string> Made() const;

    // The most links Reach makes for a book of `storedFiles` files. A real book names each file in
    // a spelling or two; a hostile one could name one file in hundreds of thousands of spellings,
    // each a link to make, keep track of and remove.
    static std::size_t LinkLimit(std::size_t storedFiles) { return 1024 + 8 * storedFiles; }

private:
    enum class Found { Nothing, Folder, OurFolderLink, Other };
    Found Look(const RelativePath& realFolder, const std::string& name, RelativePath& into) const;
    bool MakeLink(const RelativePath& folder, const std::string& name, const RelativePath& target);
    void LinkShadowed(const StoredNames::Shadowed& shadowed);

    const std::string root_;
    const StoredNames& names_;
    mutable std::mutex mutex_;
    const std::size_t linkLimit_;
    std::vector<std::string> made_;
    // Folder links made here, by their relative path, with the real folder each leads to.
    std::map<std::string, RelativePath> folderLinks_;
};

// The target of a link placed in `folder` that leads to `target` (both below the same root).
std::string RelativeLinkTarget(const RelativePath& folder, const RelativePath& target);

} // namespace vellumark::references
