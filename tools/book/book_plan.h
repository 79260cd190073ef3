#pragma once

#include "book_config.h"
#include "source_tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::book {

struct PlanRequest {
    std::string sourceFolder;
    std::string bookPath;
    std::vector<ConfigSetting> settings;
    std::optional<std::string> password;   // the viewer password, plain
    std::vector<std::string> encryptGlobs; // fnmatch patterns over paths inside the source folder
    std::vector<std::string> excludeGlobs; // the same, for what stays out of the book
    std::optional<std::string> firstPage;  // --first: the page the book opens on, inside the folder
};

// One entry of the book, in archive order.
struct PlannedEntry {
    SourceItem item;
    // The configuration file is written from `configText` (its settings applied), not from disk.
    bool isConfig = false;
    std::string configText;
    // Stored in the encrypted page format.
    bool encrypt = false;
};

struct BookPlan {
    std::vector<PlannedEntry> entries;
    std::uint64_t inputBytes = 0;
    std::vector<std::string> warnings;
    std::string firstValue;           // [HTML] First as the viewer will read it
    std::string firstPage;            // the page the viewer opens, as extracted
    std::size_t firstPageMatches = 0; // files that First matches
};

// Decides what goes into the book and in which order: every file and empty folder of the source
// folder, sorted by name, with these exceptions. The first entry is a file (the viewer finds the
// archive by the header of a deflated file). The configuration file at the root is stored as
// "KESTRA.CFG" with the settings and password applied (made when there is none and something is
// set), and comes after any other file the viewer would extract over it. Of the files [HTML] First
// matches, the intended first page (see ChooseIntendedFirstPage) is stored last, since the viewer
// opens the last match. Raises ToolError for an unusable source folder, a book without files, a
// First that matches no file, or more entries than ZIP allows, and UsageError for a password that
// cannot be stored.
BookPlan PlanBook(const PlanRequest& request);

// A path inside the source folder in the form entries are named: without leading "./" or '/'.
std::string EntryNameOf(std::string path);

// Each entry's path below the extraction folder, as the viewer writes it.
std::vector<std::string> ExtractedPaths(const std::vector<PlannedEntry>& entries);

// The bytes to store for a file entry: the file (or configuration text), a page prepared as
// ProtectPage prepares it (encrypted when planned so).
void LoadEntryContent(const PlannedEntry& entry, std::string& content);

} // namespace vellumark::book
