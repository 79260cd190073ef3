#pragma once

#include "ui/input_box.h"
#include "ui/message_box.h"

#include <string>

namespace vellumark::protect {

// The file name of the remembered page passwords.
inline constexpr std::string_view PagePasswordStoreName = "zorvatel.pwf";

// Told when the reader asked to remember a password and the store could not be written; the text
// after it names the file and the reason.
inline constexpr std::string_view PasswordNotSavedText = "The password was not saved to disk.";

// $XDG_CONFIG_HOME/vellumark (a relative or empty value is ignored, as the XDG rules say), else
// ~/.config/vellumark. The folder is made (0700) only when a password is first saved.
std::string DefaultPagePasswordFolder();

// `folder`/zorvatel.pwf.
std::string PagePasswordStorePath(const std::string& folder);

// Asks for page passwords and remembers them on request. The store is INI text with one section
// per page name and a key "PW" whose value is a salted slow hash of the password (never the
// password itself); the folder is 0700 and the file 0600.
class PagePasswordChecker {
public:
    PagePasswordChecker(ui::MessageBoxService& boxes, ui::InputBoxService& inputs, std::string storePath);

    // True when the page may be shown: its password is remembered, or the reader typed it (and is
    // then offered to remember it). A page with no remembered entry is always asked for. A store
    // that cannot be read counts as remembering nothing; one that cannot be written is reported in
    // a box and the page is shown all the same. The store is written 0600, never through a link.
    bool CheckPagePassword(const std::string& pagePassword, const std::string& pageName);

private:
    bool IsRemembered(const std::string& pagePassword, const std::string& pageName) const;
    void Remember(const std::string& pagePassword, const std::string& pageName) const;

    ui::MessageBoxService& boxes_;
    ui::InputBoxService& inputs_;
    std::string storePath_;
    // Something that is no store of ours at its name is told once, not at every page.
    mutable bool warnedIgnoredStore_ = false;
};

// A salted slow hash of a password in libsodium's self-describing string form, and its check.
// Verifying takes about a tenth of a second (Argon2id, three passes over 16 MiB).
std::string HashPagePassword(const std::string& password);
bool VerifyPagePassword(const std::string& storedHash, const std::string& password);

// True when the reader's answer opens a page whose password is `pagePassword`: the same bytes, or,
// for a page written on Windows whose password is not UTF-8, the same text in its code page (the
// reader types UTF-8).
bool AnswerMatches(const std::string& answer, const std::string& pagePassword);

} // namespace vellumark::protect
