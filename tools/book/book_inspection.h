#pragma once

#include "book_plan.h"
#include "link_check.h"

#include <string>
#include <vector>

namespace vellumark::book {

// A page that asks the reader for a password, with the name each of its questions is remembered
// under.
struct PasswordPage {
    std::string name;
    std::vector<std::string> pageNames;
};

// What the build tells the author about the content of the planned book, found before anything is
// written.
struct BookInspection {
    std::vector<std::string> warnings;
    std::vector<std::string> encryptedPages;
    std::vector<PasswordPage> passwordPages;
    std::vector<std::string> lineEndPages; // stored with CR LF line ends instead of their own
    std::vector<ReferenceProblem> referenceProblems;
};

// Reads every file of the plan once: prepares its pages as the build will store them (see
// ProtectPage) and checks the references of its pages and style sheets (see LinkCheck). Raises
// ToolError for a file that cannot be read or a page that cannot be stored.
BookInspection InspectBook(const BookPlan& plan);

} // namespace vellumark::book
