#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vellumark::book {

// One file or empty folder of the book's source folder.
struct SourceItem {
    std::string name;     // path relative to the source folder, '/'-separated; folders end with '/'
    std::string diskPath; // where to read it
    bool isFolder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    std::uint32_t mode = 0644; // permission bits
};

// The name under which the book's configuration is stored and read at the extraction root.
inline constexpr const char* ConfigFileName = "KESTRA.CFG";

struct SourceTree {
    // Files and empty folders, sorted by name (bytewise). Folders that hold something need no
    // entry of their own: extraction makes them for the files inside.
    std::vector<SourceItem> items;
    // Index in `items` of the configuration file at the source root (any letter case), or -1.
    long rootConfig = -1;
    // Things that were left out or will not behave as the author may expect, one line each.
    std::vector<std::string> warnings;
    // For each exclusion pattern, whether it left anything out.
    std::vector<bool> excludeUsed;
};

// Walks `sourceFolder`. Symbolic links to files are followed; links to folders, sockets, pipes and
// devices are left out with a warning. A file or folder whose path inside the source folder
// matches one of `excludeGlobs` (fnmatch patterns, '*' also crossing '/') is left out, a folder
// with everything in it. `excludeDevice`/`excludeInode` name a file to leave out silently (the
// book being rebuilt inside its own source folder). Raises ToolError for a missing or unreadable
// folder, and for a link that leads nowhere.
SourceTree ReadSourceTree(const std::string& sourceFolder, const std::vector<std::string>& excludeGlobs = {},
                          dev_t excludeDevice = 0, ino_t excludeInode = 0);

// Whether `path` (inside the source folder, '/'-separated, no trailing '/') matches `glob` as
// --encrypt and --exclude match: a shell pattern in which '*' also crosses '/'.
bool PathMatches(const std::string& glob, const std::string& path);

} // namespace vellumark::book
