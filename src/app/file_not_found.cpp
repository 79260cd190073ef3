/*
 * Builds the start-up error text from what the search for a first file recorded. FileNotFoundText
 * tests causes in a fixed order and returns at the first that holds. The order is: a chosen file,
 * an empty name given on the command line, a failed extraction, no book, an empty book, no First
 * setting, a cut-short book, and finally a First page the book lacks.
 */
#include "app/file_not_found.h"

namespace vellumark::app {
namespace {

std::string NoIndexFileIn(const std::string& folder) {
    // An empty folder is worded as "the current folder" rather than left blank.
    return "no index.html or index.htm in " + (folder.empty() ? std::string("the current folder") : folder);
}

} // namespace

std::string FileNotFoundText(const FirstFileSearch& search) {
    const std::string prefix = "File not found - ";
    // A chosen file overrides every other field, and the message then only names it.
    if (!search.currentFile.empty()) {
        return prefix + search.currentFile;
    }
    if (search.namedOnCommandLine) {
        // The argument, not the book, decided what to show.
        return prefix + "the file named on the command line is an empty name, which names no file.";
    }
    if (!search.extractionError.empty()) {
        return prefix + "the book attached to " + search.program + " could not be extracted (" +
               search.extractionError + ").";
    }
    if (!search.bookFound) {
        return prefix + "no book is attached to " + search.program +
               ", no file was named on its command line, and there is " + NoIndexFileIn(search.folder) + ".";
    }
    // This is reached only when a book was found and extracted, so zero entries means the book
    // itself gave nothing.
    if (search.bookFiles == 0) {
        return prefix + "the book attached to " + search.program +
               " holds no readable files: it is damaged or cut short.";
    }
    if (search.firstPage.empty()) {
        return prefix + "the book names no first page ([HTML] First is empty), and there is " +
               NoIndexFileIn(search.folder) + ".";
    }
    // This is tested only once First is non-empty, so the cut is blamed only when a named page is
    // missing; otherwise the last message says the page is not in the book.
    if (search.bookCutShort) {
        return prefix + "the book attached to " + search.program + " is cut short, and its first page \"" +
               search.firstPage + "\" is not among the files left. Copy or download the book again.";
    }
    return prefix + "the book holds no page named \"" + search.firstPage +
           "\" (its [HTML] First setting), and there is " + NoIndexFileIn(search.folder) + ".";
}

} // namespace vellumark::app
