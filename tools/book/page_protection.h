#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::book {

// How a page is stored so that the viewer reads its password comments, and its encryption, as the
// author meant them. The viewer ends a page's lines at carriage returns only, so a page written
// with line feeds alone would be one single line to it: every page that is encrypted or asks for a
// password is stored with CR LF line ends.
struct ProtectedPage {
    std::string stored;             // the bytes to store; meaningful only when `changed`
    bool changed = false;           // `stored` differs from the source file
    bool lineEndsRewritten = false; // some line ended in a line feed or carriage return alone
    // For each password comment the viewer will ask, in page order: the name it files the
    // remembered password under ("Nopage" for a comment without PAGE=).
    std::vector<std::string> pageNames;
    // What will not behave as the author may expect, one line each, naming the page.
    std::vector<std::string> warnings;
};

// Prepares the page `name` (its path in the book, for messages) from its source bytes, encrypted
// or plain. A plain page without password comments is left as it is. In an encrypted page, the
// PAGE="..." part of a password comment stays unscrambled, since the viewer reads the page name
// from the stored line; where that would change what the viewer reads, the line is scrambled
// throughout and a warning says the name is lost. Raises ToolError for a line that the encrypted
// format cannot store.
ProtectedPage ProtectPage(const std::string& name, std::string_view source, bool encrypt);

// For a file the viewer does not treat as a page: a warning when it holds a password comment,
// which the viewer would never see.
std::vector<std::string> HiddenCommentWarnings(const std::string& name, std::string_view source);

} // namespace vellumark::book
