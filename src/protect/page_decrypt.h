#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vellumark::protect {

// The line that replaces an accepted password comment in the displayed page (30 characters), so the
// password never reaches the browser.
inline constexpr std::string_view MaskedPasswordLine = "<!--PASSWORD= \"**********\" -->";
// The last line of a page whose password was refused; nothing after the comment is shown.
inline constexpr std::string_view InvalidPasswordLine = "Invalid Password";
// The page name of password comments without "PAGE=": such pages share one remembered password.
inline constexpr std::string_view UnnamedPageName = "Nopage";

// Asked for every password comment: (page password, page name) -> may the page be shown.
using PagePasswordCheck = std::function<bool(const std::string& password, const std::string& pageName)>;

// What a password comment asks for.
struct PasswordComment {
    std::string password;
    std::string pageName;
};

// A line (after unscrambling) is a password comment when it holds "<!--" and, in any letter case,
// "PASSWORD=". The password is the text between the line's first two double quotes; the page name
// comes from the stored line (before unscrambling): the quoted text after its first "PAGE=", or
// "Nopage" when it has none.
bool IsPasswordComment(const std::string& line);
PasswordComment ReadPasswordComment(const std::string& line, const std::string& storedLine);

// The displayable text of a stored page: reads `source` as a page (plain or encrypted), answers
// each password comment through `check`, and writes the result to `destination` (created or
// replaced). A refused password ends the output with "Invalid Password". Input/output failures
// raise support::IoError; the destination is then incomplete.
void DecryptPageFile(const std::string& source, const std::string& destination,
                     const PagePasswordCheck& check);

// The same on bytes in memory.
std::string DecryptPageBytes(const std::string& storedBytes, const PagePasswordCheck& check);

} // namespace vellumark::protect
