#pragma once

#include <string>
#include <vector>

namespace vellumark::app {

struct BookPageChoice {
    std::string bookFolder;
    std::string currentFile;
};

// The book's own first page: the last extracted file whose full path contains `firstPage` (exact,
// case-sensitive substring; an empty value matches nothing), and its folder. With no match the
// page is empty and the folder is `startupFolder`.
BookPageChoice ChooseBookPage(const std::vector<std::string>& extractedFiles, const std::string& firstPage,
                              const std::string& startupFolder);

// The file start-up shows: the first command-line argument as given when there is one; otherwise
// the book's page, or, when the book named none, "index.html" or else "index.htm" in the current
// directory (as a full path). May be empty.
std::string ApplyCommandLineAndFallbacks(const std::vector<std::string>& arguments,
                                         const std::string& bookPage);

} // namespace vellumark::app
