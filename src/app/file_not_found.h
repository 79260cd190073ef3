#pragma once

#include <cstddef>
#include <string>

namespace vellumark::app {

// What start-up knew when it found no file to show first.
struct FirstFileSearch {
    // The file start-up chose (empty when nothing named one).
    std::string currentFile;
    // The file the book was looked for in (the program itself).
    std::string program;
    bool bookFound = false;
    // Why the book could not be extracted at all (empty when it could).
    std::string extractionError;
    // The book ends before its own end: files after the cut are missing.
    bool bookCutShort = false;
    // How many entries the book gave.
    std::size_t bookFiles = 0;
    // [HTML] First of the book's configuration.
    std::string firstPage;
    // The folder the fall-back index files were looked for in.
    std::string folder;
    // A file was named on the command line (its name is currentFile, which may be empty).
    bool namedOnCommandLine = false;
};

// The error start-up shows: "File not found - " and the chosen file; when no file was chosen at
// all, what is missing instead, in words a reader can act on (no book in the program, a book cut
// short, a first page the book does not hold).
std::string FileNotFoundText(const FirstFileSearch& search);

} // namespace vellumark::app
