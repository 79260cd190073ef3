/*
 * Walks a source folder recursively into a flat list of the files and empty folders that go into a
 * book. Along the way it records which exclusion patterns matched and collects warnings for what
 * it leaves out. TreeWalker::Walk reads each folder's names, sorts them and recurses into real
 * subfolders. A folder gets its own entry only when nothing under it went in or was excluded.
 * ReadSourceTree checks the root, runs the walk, sorts all items by full relative name and picks
 * the root configuration file.
 */
#include "source_tree.h"

#include "file_io.h"
#include "support/text_helpers.h"
#include "tool_error.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace vellumark::book {

namespace {

// Closes the directory stream on every exit from Walk, thrown errors included. dir is null when
// opendir failed, and the caller checks for that.
struct FolderReader {
    explicit FolderReader(const std::string& path) : dir(::opendir(path.c_str())) {}
    ~FolderReader() {
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;
    DIR* dir;
};

class TreeWalker {
public:
    // excludeUsed gets one flag per pattern, in pattern order. The walker keeps only a reference
    // to the patterns, so they must outlive it.
    TreeWalker(const std::vector<std::string>& excludeGlobs, dev_t excludeDevice, ino_t excludeInode)
        : excludeGlobs_(excludeGlobs), excludeDevice_(excludeDevice), excludeInode_(excludeInode) {
        tree.excludeUsed.assign(excludeGlobs.size(), false);
    }

    // Returns whether the folder holds anything that goes into the book, or held something that
    // was left out on purpose (it then gets no empty-folder entry either).
    bool Walk(const std::string& diskFolder, const std::string& namePrefix) {
        FolderReader reader(diskFolder);
        if (reader.dir == nullptr) {
            throw ToolError("cannot read folder " + diskFolder + ": " + ErrnoText(errno));
        }
        std::vector<std::string> names;
        // readdir returns null both at the end and on failure. Resetting errno before each call is
        // the only way to tell the two apart afterwards.
        errno = 0;
        while (const dirent* item = ::readdir(reader.dir)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
            errno = 0;
        }
        if (errno != 0) {
            throw ToolError("cannot read folder " + diskFolder + ": " + ErrnoText(errno));
        }
        // Sorting makes the order of recursion and of warnings independent of how the file system
        // lists the folder.
        std::sort(names.begin(), names.end());

        bool holdsSomething = false;
        const std::string diskFolderSlash = diskFolder + "/";
        for (const auto& name : names) {
            const std::string diskPath = diskFolderSlash + name;
            const std::string entryName = namePrefix + name;
            // An excluded name is never statted, so an excluded broken link raises nothing. It
            // still counts as held, so its parent gets no empty-folder entry.
            if (Excluded(entryName)) {
                holdsSomething = true;
                continue;
            }
            struct stat link {};
            if (::lstat(diskPath.c_str(), &link) != 0) {
                throw ToolError("cannot read " + diskPath + ": " + ErrnoText(errno));
            }
            struct stat info = link;
            // stat follows the link to its target, so a link that leads nowhere fails here and
            // raises.
            if (S_ISLNK(link.st_mode) && ::stat(diskPath.c_str(), &info) != 0) {
                throw ToolError("cannot read " + diskPath + ": " + ErrnoText(errno));
            }
            // Inode 0 means there is no file to skip. The match uses the link's target, so a link
            // pointing at the book being rebuilt is skipped as well.
            if (excludeInode_ != 0 && info.st_dev == excludeDevice_ && info.st_ino == excludeInode_) {
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                if (S_ISLNK(link.st_mode)) {
                    tree.warnings.push_back("left out " + entryName + ": a symbolic link to a folder");
                    continue;
                }
                // When the walk found nothing, the folder gets its own entry with its time and
                // mode, so extraction recreates it. For example, a/empty/ holding only a socket is
                // stored as a/empty/ plus one warning.
                const std::size_t before = tree.items.size();
                if (!Walk(diskPath, entryName + "/")) {
                    tree.items.insert(tree.items.begin() + static_cast<long>(before),
                                      SourceItem{entryName + "/", diskPath, true, 0, info.st_mtime,
                                                 static_cast<std::uint32_t>(info.st_mode & 07777)});
                }
                // Any subfolder, even an empty one, makes its parent hold something, since the
                // subfolder has an entry or content of its own.
                holdsSomething = true;
            } else if (S_ISREG(info.st_mode)) {
                tree.items.push_back(SourceItem{entryName, diskPath, false,
                                                static_cast<std::uint64_t>(info.st_size), info.st_mtime,
                                                static_cast<std::uint32_t>(info.st_mode & 07777)});
                holdsSomething = true;
            } else {
                tree.warnings.push_back("left out " + entryName + ": not a regular file or folder");
            }
        }
        return holdsSomething;
    }

    SourceTree tree;

private:
    // Every pattern is tried without stopping at the first match, so each matching pattern is
    // marked used.
    bool Excluded(const std::string& entryName) {
        bool excluded = false;
        for (std::size_t g = 0; g < excludeGlobs_.size(); ++g) {
            if (PathMatches(excludeGlobs_[g], entryName)) {
                tree.excludeUsed[g] = true;
                excluded = true;
            }
        }
        return excluded;
    }

    const std::vector<std::string>& excludeGlobs_;
    dev_t excludeDevice_;
    ino_t excludeInode_;
};

} // namespace

bool PathMatches(const std::string& glob, const std::string& path) {
    // With flags 0, fnmatch treats '/' as an ordinary character, so '*' matches across folders; a
    // leading dot needs no explicit match either.
    return ::fnmatch(glob.c_str(), path.c_str(), 0) == 0;
}

SourceTree ReadSourceTree(const std::string& sourceFolder, const std::vector<std::string>& excludeGlobs,
                          dev_t excludeDevice, ino_t excludeInode) {
    struct stat info {};
    // stat follows a link, so a root given as a link to a folder is accepted, unlike links to
    // folders inside the tree.
    if (::stat(sourceFolder.c_str(), &info) != 0) {
        throw ToolError("cannot read folder " + sourceFolder + ": " + ErrnoText(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        throw ToolError("cannot read folder " + sourceFolder + ": Not a directory");
    }
    TreeWalker walker(excludeGlobs, excludeDevice, excludeInode);
    // An empty or fully excluded root simply yields no items; the walk's return value is not
    // needed here.
    walker.Walk(sourceFolder, "");
    SourceTree tree = std::move(walker.tree);

    // Names compare bytewise over the whole relative path, so the order does not depend on how
    // the walk met the folders.
    std::sort(tree.items.begin(), tree.items.end(),
              [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
    // The whole relative name is compared, so only a file at the root can match, never one in a
    // subfolder.
    for (std::size_t i = 0; i < tree.items.size(); ++i) {
        const auto& item = tree.items[i];
        // An exact name wins over one in other letter case.
        const bool exact = item.name == ConfigFileName;
        // Among case variants, the first in byte order is taken unless an exact name appears. For
        // example, with kestra.cfg and Kestra.CFG, Kestra.CFG sorts first and is chosen.
        if (!item.isFolder && support::AsciiUpper(item.name) == ConfigFileName &&
            (exact || tree.rootConfig < 0)) {
            tree.rootConfig = static_cast<long>(i);
        }
    }
    return tree;
}

} // namespace vellumark::book
