#pragma once

#include <string>
#include <vector>

namespace vellumark::app {

// A book is a program with its archive appended, and also a document: any viewer opens a book file
// it is given by finding the archive in it with the locator it uses on itself, and never runs
// anything from the file.

// When `name` (a relative name counts from the current directory) is a book file, its full path
// with links resolved (so every name of one file is one book); otherwise empty. A book file is a
// regular file in which the locator finds a book's archive, whatever program part the book
// carries, or the archive alone (a .vmbook). Never throws; a file that cannot be read is no book.
std::string BookFileAt(const std::string& name);

// The command line of a viewer started on a book file, `vellumark BOOK [FILE]`.
struct BookOnCommandLine {
    // The book file's full path (BookFileAt); empty when the first argument names no book file,
    // and the viewer shows the book attached to it.
    std::string bookFile;
    // What the viewer of the book takes as its own command line: FILE, the file to show first.
    std::vector<std::string> arguments;
};

// Reads `arguments` (after the program's name): a first argument that names a book file is that
// book, and the rest are the book's own arguments; otherwise all of them are.
BookOnCommandLine FindBookOnCommandLine(const std::vector<std::string>& arguments);

} // namespace vellumark::app
