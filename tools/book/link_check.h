#pragma once

#include "references/stored_names.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::book {

// A reference of a page or style sheet that names no file of the book as written.
struct ReferenceProblem {
    std::string file;      // the page or style sheet that holds it, as extracted
    std::string reference; // as written
    // Found only in another letter case, or only by the Windows-1252 bytes of an escape
    // ("caf%E9.htm" for "café.htm"): the viewer reaches it (as the Windows system the book was
    // made on would), so it works, but only thanks to that.
    bool otherCaseOnly = false;
    bool leavesTheBook = false; // an absolute path, or ".." above the book's root
};

// Checks references the way the viewer follows them: the same scanner reads the same attributes
// (every one through which a page loads or links a file) and style text (url(), @import), a name
// is read in the page's encoding as the page view reads it, and it is resolved against the book's
// names as the viewer writes and resolves them (a name in another letter case, or escaped in its
// Windows-1252 bytes, included). Addresses
// of the web, mail, scripts and bare in-page anchors name no file and are not checked.
class LinkCheck {
public:
    // `extractedPaths`: every entry's path below the extraction folder, folders ending with '/'.
    explicit LinkCheck(const std::vector<std::string>& extractedPaths);

    // Whether the file at `path` (as extracted) is read for references: pages and style sheets.
    static bool Reads(const std::string& path);

    // Checks the references in `bytes`, the content of the file at `path` (an encrypted page is
    // read as the viewer shows it). Each reference is reported once per file.
    void Check(const std::string& path, std::string bytes);

    const std::vector<ReferenceProblem>& Problems() const { return problems_; }

private:
    references::StoredNames names_;
    std::vector<ReferenceProblem> problems_;
};

} // namespace vellumark::book
