/*
 * Checks the text FileNotFoundText builds from a FirstFileSearch. Each case copies one base
 * search, a book found with three files and a first page, changes one or two fields, and expects
 * the reason that change leads to.
 */
#include "app/file_not_found.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

TEST(FileNotFoundText, NamesTheFileOrWhatIsMissing) {
    // The base alone is the last case: the book is found and readable, yet it holds no start.htm.
    FirstFileSearch base;
    base.program = "/books/atlas";
    base.bookFound = true;
    base.bookFiles = 3;
    base.firstPage = "start.htm";
    base.folder = "/home/reader/";
    struct Case {
        const char* what;
        // A plain function pointer takes each change, so the lambdas capture nothing.
        void (*change)(FirstFileSearch&);
        std::string expected;
    } cases[] = {
        {"a chosen file keeps the fixed text", [](FirstFileSearch& s) { s.currentFile = "other.htm"; },
         "File not found - other.htm"},
        {"a named file keeps the fixed text",
         [](FirstFileSearch& s) {
             // A current file wins over every book field, and its name is reported with the fixed
             // text even when it was named on the command line.
             s.currentFile = "other.htm";
             s.namedOnCommandLine = true;
         },
         "File not found - other.htm"},
        {"an empty name on the command line is what was asked for",
         [](FirstFileSearch& s) { s.namedOnCommandLine = true; },
         "File not found - the file named on the command line is an empty name, which names no file."},
        {"no book", [](FirstFileSearch& s) { s.bookFound = false; },
         "File not found - no book is attached to /books/atlas, no file was named on its command line, and "
         "there is no index.html or index.htm in /home/reader/."},
        {"no book and no current folder",
         [](FirstFileSearch& s) {
             // With no folder recorded, the text names the current folder instead of an empty
             // path.
             s.bookFound = false;
             s.folder.clear();
         },
         "File not found - no book is attached to /books/atlas, no file was named on its command line, and "
         "there is no index.html or index.htm in the current folder."},
        {"the book could not be extracted",
         [](FirstFileSearch& s) {
             // An extraction error replaces the no-book text and is quoted in parentheses.
             s.bookFound = false;
             s.extractionError = "Cannot open the extraction folder /tmp/x/";
         },
         "File not found - the book attached to /books/atlas could not be extracted (Cannot open the "
         "extraction folder /tmp/x/)."},
        {"an unreadable book", [](FirstFileSearch& s) { s.bookFiles = 0; },
         "File not found - the book attached to /books/atlas holds no readable files: it is damaged or cut "
         "short."},
        {"a book cut short", [](FirstFileSearch& s) { s.bookCutShort = true; },
         "File not found - the book attached to /books/atlas is cut short, and its first page \"start.htm\" "
         "is "
         "not among the files left. Copy or download the book again."},
        {"no First setting", [](FirstFileSearch& s) { s.firstPage.clear(); },
         "File not found - the book names no first page ([HTML] First is empty), and there is no index.html "
         "or "
         "index.htm in /home/reader/."},
        {"a First the book does not hold", [](FirstFileSearch&) {},
         "File not found - the book holds no page named \"start.htm\" (its [HTML] First setting), and there "
         "is "
         "no index.html or index.htm in /home/reader/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so no change carries into the next case.
        FirstFileSearch search = base;
        c.change(search);
        EXPECT_EQ(FileNotFoundText(search), c.expected);
    }
}

} // namespace
} // namespace vellumark::app
