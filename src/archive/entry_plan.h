#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::archive {

// Where one stored name goes below the extraction folder.
struct EntryPlan {
    enum class Kind {
        File,    // folders made, then the file written
        Folder,  // a folder entry (name ends in a separator): folders made, no file
        Refused, // a ".." component: would leave the extraction folder; neither written nor listed
        Empty,   // nothing left once leading separators are dropped: skipped
    };
    Kind kind = Kind::Empty;
    // Relative to the extraction folder, '/' between components; a folder entry's ends in '/'.
    std::string item;
    // The folders to make and enter, outermost first.
    std::vector<std::string> folders;
    // The file's own name (Kind::File only).
    std::string fileName;
    // The name as it lands on disk, in one spelling for every way of writing it: "." and empty
    // components dropped, ASCII letters in lower case; a folder entry's ends in '/'. Entries with
    // the same key write the same file (or, in other letter case, files that stand for one another).
    std::string diskKey;
};

// Names are split at '/' and at '\' (books made on Windows use either). A name with a ".."
// component is refused before anything else is decided about it. A name holding "KESTRA.CFG" in
// any letter case is the book's configuration: it goes straight into the extraction folder under
// its last name component, wherever the archive stored it, because the viewer reads it from there.
EntryPlan PlanEntry(std::string_view storedName);

// The key (see EntryPlan::diskKey) of a file's path below the extraction folder, written with '/'
// or '\' between its components.
std::string DiskKeyOf(std::string_view relativePath);

} // namespace vellumark::archive
