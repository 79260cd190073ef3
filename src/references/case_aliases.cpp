/*
 * Builds case-insensitive access to an extracted book by placing symbolic links below root_. Reach
 * walks a reference folder by folder, checking each name on disk with Look. Where a spelling is
 * missing it makes a real folder or a link with MakeLink. folderLinks_ remembers the folder links
 * made, so later walks pass through them to the real folder, and made_ lists every Reach link for
 * Made and RemoveAll. LinkShadowed turns a stored file that a later spelling replaced into a link
 * to that spelling. mutex_ guards made_ and folderLinks_ across these calls.
 */
#include "references/case_aliases.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::references {
namespace {

// Takes the folder by value, so the caller's path stays unchanged.
RelativePath Child(RelativePath folder, const std::string& name) {
    folder.push_back(name);
    return folder;
}

} // namespace

std::string RelativeLinkTarget(const RelativePath& folder, const RelativePath& target) {
    std::size_t common = 0;
    // The target's last element is never counted as common, so the result always names at least
    // it. Example: folder {"a"} and target {"a","b"} give common 1 and "b"; folder {"x","Y"} and
    // target {"x","y","f.png"} give "../y/f.png".
    while (common < folder.size() && common + 1 < target.size() && folder[common] == target[common]) {
        ++common;
    }
    std::string link;
    for (std::size_t i = common; i < folder.size(); ++i) {
        link += "../";
    }
    for (std::size_t i = common; i < target.size(); ++i) {
        link += target[i];
        if (i + 1 < target.size()) {
            link += '/';
        }
    }
    return link;
}

CaseAliases::CaseAliases(std::string root, const StoredNames& names)
    : root_(std::move(root)), names_(names), linkLimit_(LinkLimit(names.FileCount())) {}

CaseAliases::Found CaseAliases::Look(const RelativePath& realFolder, const std::string& name,
                                     RelativePath& into) const {
    const RelativePath here = Child(realFolder, name);
    struct stat st {};
    // Any lstat failure counts as nothing there; lstat does not follow a final link, so a link is
    // seen as a link.
    if (::lstat((root_ + JoinPath(here)).c_str(), &st) != 0) {
        return Found::Nothing;
    }
    if (S_ISDIR(st.st_mode)) {
        into = here;
        return Found::Folder;
    }
    // Only links recorded in folderLinks_ are followed, and only to the folder they were made for;
    // any other link, like a plain file, is Other and ends the walk.
    if (S_ISLNK(st.st_mode)) {
        if (const auto link = folderLinks_.find(JoinPath(here)); link != folderLinks_.end()) {
            into = link->second;
            return Found::OurFolderLink;
        }
    }
    return Found::Other;
}

bool CaseAliases::MakeLink(const RelativePath& folder, const std::string& name, const RelativePath& target) {
    // made_ holds only Reach links, so this caps them; symlink refuses an existing name, so
    // nothing already there is replaced.
    if (made_.size() >= linkLimit_) {
        return false;
    }
    const RelativePath at = Child(folder, name);
    if (::symlink(RelativeLinkTarget(folder, target).c_str(), (root_ + JoinPath(at)).c_str()) != 0) {
        return false;
    }
    made_.push_back(JoinPath(at));
    return true;
}

bool CaseAliases::Reach(const RelativePath& reference) {
    // An exact stored file needs no link and no lock; an empty reference is false.
    if (reference.empty() || names_.HasExactFile(reference)) {
        return !reference.empty();
    }
    const auto stored = names_.FileIgnoringCase(reference);
    if (!stored) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // Walks the reference's folders through real folders and the folder links made here, making a
    // folder link where a spelling does not exist yet.
    RelativePath real;
    RelativePath spelled;
    // real is the folder as it lies on disk, spelled is the reference's own spelling so far; links
    // go inside real, so their relative targets start from where they really stand.
    for (std::size_t i = 0; i + 1 < reference.size(); ++i) {
        spelled.push_back(reference[i]);
        RelativePath next;
        switch (Look(real, reference[i], next)) {
        case Found::Folder:
        case Found::OurFolderLink:
            real = std::move(next);
            break;
        case Found::Nothing: {
            if (names_.HasExactFolder(spelled)) {
                // The book stores this very spelling and its files are still on their way to disk
                // (the rest of a big book is written after its first page): the folder they go to
                // is made now, never a link standing in their way.
                real = Child(std::move(real), reference[i]);
                if (::mkdir((root_ + JoinPath(real)).c_str(), 0777) != 0 && errno != EEXIST) {
                    return false;
                }
                break;
            }
            const auto folder = names_.FolderIgnoringCase(spelled);
            if (!folder || !MakeLink(real, reference[i], *folder)) {
                return false;
            }
            // Keyed by the path where the link stands, so a later Look from the same real folder
            // follows it to *folder.
            folderLinks_[JoinPath(Child(real, reference[i]))] = *folder;
            real = *folder;
            break;
        }
        case Found::Other:
            return false;
        }
    }
    RelativePath unused;
    // Whatever already stands under the last name, file, folder or link of any kind, counts as
    // reached and is left alone.
    if (Look(real, reference.back(), unused) != Found::Nothing) {
        return true;
    }
    return MakeLink(real, reference.back(), *stored);
}

void CaseAliases::LinkShadowedFiles(const std::function<bool()>& stop) {
    std::lock_guard lock(mutex_);
    for (const auto& shadowed : names_.ShadowedFiles()) {
        // Asked before each file, so a stop leaves every later one as stored.
        if (stop && stop()) {
            return;
        }
        LinkShadowed(shadowed);
    }
}

void CaseAliases::LinkShadowedFilesOf(const RelativePath& file) {
    const auto shadowed = names_.ShadowedFilesOf(file);
    // Returns before taking the lock when nothing is shadowed.
    if (shadowed.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (const auto& one : shadowed) {
        LinkShadowed(one);
    }
}

void CaseAliases::LinkShadowed(const StoredNames::Shadowed& shadowed) {
    const auto& [older, latest] = shadowed;
    const std::string path = root_ + JoinPath(older);
    struct stat st {};
    // Not written (yet), or a link already.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    const RelativePath folder(older.begin(), older.end() - 1);
    // Made beside it under a name no stored file has, then renamed over it in one step.
    const std::string fresh = path + ".~case-link";
    // A leftover entry under the temporary name is left alone and this file skipped; rename then
    // swaps the file for the link in one step, and on failure the temporary link is removed so the
    // stored file stays.
    if (::lstat(fresh.c_str(), &st) == 0 ||
        ::symlink(RelativeLinkTarget(folder, latest).c_str(), fresh.c_str()) != 0) {
        return;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
    }
}

void CaseAliases::RemoveAll() {
    std::lock_guard lock(mutex_);
    for (auto link = made_.rbegin(); link != made_.rend(); ++link) {
        ::unlink((root_ + *link).c_str());
    }
    // folderLinks_ is cleared too, so a later Reach does not take paths whose links are gone for
    // its own.
    made_.clear();
    folderLinks_.clear();
}

std::vector<std::string> CaseAliases::Made() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy taken under the lock.
    return made_;
}

} // namespace vellumark::references
