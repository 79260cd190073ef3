/*
 * Chooses the file start-up shows. ChooseBookPage finds the book's configured first page among the
 * extracted files. ApplyCommandLineAndFallbacks lets a command-line argument override it and falls
 * back to index files in the current directory.
 */
#include "app/first_page.h"
#include "support/files.h"

#include "app/path_checks.h"

namespace vellumark::app {

BookPageChoice ChooseBookPage(const std::vector<std::string>& extractedFiles, const std::string& firstPage,
                              const std::string& startupFolder) {
    BookPageChoice choice{startupFolder, {}};
    if (firstPage.empty()) {
        return choice;
    }
    for (const auto& entry : extractedFiles) {
        // Folder entries are listed with a trailing '/'; a folder is never a page to show.
        if (entry.empty() || entry.back() == '/') {
            continue;
        }
        // This is a plain substring match, and later entries overwrite earlier ones. So First
        // "index.htm" also matches "/b/index.html", and the last match in extraction order wins.
        if (entry.find(firstPage) != std::string::npos) {
            choice.bookFolder = FolderPart(entry);
            choice.currentFile = entry;
        }
    }
    return choice;
}

std::string ApplyCommandLineAndFallbacks(const std::vector<std::string>& arguments,
                                         const std::string& bookPage) {
    if (!arguments.empty()) {
        return arguments.front();
    }
    if (!bookPage.empty()) {
        return bookPage;
    }
    std::string chosen;
    const std::string folder = CurrentDirectory();
    // Both names are tried in turn and the later one overwrites, so index.html wins when both
    // exist. FileExists is given the bare name, relative to the current directory.
    for (const char* name : {"index.htm", "index.html"}) {
        if (support::FileExists(name)) {
            chosen = folder + name;
        }
    }
    return chosen;
}

} // namespace vellumark::app
