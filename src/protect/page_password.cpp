#include "protect/page_password.h"

#include "support/files.h"
#include "support/home_folder.h"
#include "support/ini_text.h"
#include "support/io_error.h"
#include "support/own_files.h"
#include "support/paths.h"
#include "support/windows_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::protect {

namespace {

constexpr const char* PasswordKey = "PW";
constexpr mode_t StoreFolderMode = 0700;

// Argon2id with three passes over 16 MiB (at least what current guidance asks for interactive
// logins): one verify measured 0.06-0.12 s on a busy two-core machine, where the libsodium
// "interactive" preset (64 MiB) took 0.3-0.4 s. Each hash names its own limits, so stores written
// with other limits still verify.
constexpr unsigned long long HashOpsLimit = 3;
constexpr std::size_t HashMemLimit = std::size_t{16} << 20;
static_assert(HashOpsLimit >= crypto_pwhash_OPSLIMIT_MIN && HashMemLimit >= crypto_pwhash_MEMLIMIT_MIN);

void EnsureSodium() {
    static const int ready = sodium_init();
    if (ready < 0) {
        throw std::runtime_error("The password library could not be initialised");
    }
}

std::string ParentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing ones above it, each private to the user.
void MakeFolders(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0) {
        return;
    }
    const std::string parent = ParentFolder(folder);
    if (parent != folder) {
        MakeFolders(parent);
    }
    if (::mkdir(folder.c_str(), StoreFolderMode) != 0 && errno != EEXIST) {
        throw support::IoError("Cannot create folder " + folder + ": " + std::strerror(errno));
    }
}

} // namespace

std::string DefaultPagePasswordFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        config != nullptr && config[0] == '/' ? std::string(config) : support::HomeFolder() + "/.config";
    return base + "/vellumark";
}

std::string PagePasswordStorePath(const std::string& folder) {
    return support::WithTrailingSlash(folder) + std::string(PagePasswordStoreName);
}

std::string HashPagePassword(const std::string& password) {
    EnsureSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), HashOpsLimit, HashMemLimit) != 0) {
        throw std::runtime_error("Not enough memory to protect the page password");
    }
    return hash;
}

bool VerifyPagePassword(const std::string& storedHash, const std::string& password) {
    EnsureSodium();
    // A value that is not a hash of ours (a damaged or foreign entry) never matches.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool AnswerMatches(const std::string& answer, const std::string& pagePassword) {
    return answer == pagePassword ||
           (!support::IsValidUtf8(pagePassword) && answer == support::Windows1252ToUtf8(pagePassword));
}

PagePasswordChecker::PagePasswordChecker(ui::MessageBoxService& boxes, ui::InputBoxService& inputs,
                                         std::string storePath)
    : boxes_(boxes), inputs_(inputs), storePath_(std::move(storePath)) {}

bool PagePasswordChecker::CheckPagePassword(const std::string& pagePassword, const std::string& pageName) {
    if (IsRemembered(pagePassword, pageName)) {
        return true;
    }
    ui::InputBoxRequest request;
    request.caption = "Password for this page";
    request.prompt = "Password";
    request.masked = true;
    request.maxLength = 255;
    const std::string answer = inputs_.ShowInputBox(request).value_or(std::string());
    if (!AnswerMatches(answer, pagePassword)) {
        return false;
    }
    const auto save = boxes_.ShowMessage("Do you want to save this password to disk", "Confirm",
                                         ui::MessageKind::Confirmation, ui::MessageButtons::YesNo);
    if (save == ui::MessageAnswer::Yes) {
        Remember(pagePassword, pageName);
    }
    return true;
}

bool PagePasswordChecker::IsRemembered(const std::string& pagePassword, const std::string& pageName) const {
    struct stat seen {};
    if (::lstat(storePath_.c_str(), &seen) != 0) {
        return false;
    }
    std::string remembered;
    try {
        support::IniText store;
        store.OpenIniText(storePath_);
        if (!store.IgnoredReason().empty() && !warnedIgnoredStore_) {
            warnedIgnoredStore_ = true;
            support::WarnIgnoredFile(storePath_, store.IgnoredReason());
        }
        // No default that could match: a page without an entry is always asked for.
        remembered = store.ReadIniValue(pageName, PasswordKey, std::string());
        store.CloseIniText();
    } catch (const support::IoError&) {
        // The store only spares the reader a question: one that cannot be read or written back (a
        // FIFO, a read-only folder) never keeps a page shut, the reader is simply asked.
    }
    return VerifyPagePassword(remembered, pagePassword);
}

void PagePasswordChecker::Remember(const std::string& pagePassword, const std::string& pageName) const {
    try {
        MakeFolders(ParentFolder(storePath_));
        support::IniText store;
        store.OpenIniText(storePath_);
        store.WriteIniValue(pageName, PasswordKey, HashPagePassword(pagePassword));
        store.CloseIniText();
    } catch (const support::IoError& error) {
        // The reader typed the right password: the page opens all the same.
        boxes_.ShowMessage(std::string(PasswordNotSavedText) + "\r\n" + error.what(), "Warning",
                           ui::MessageKind::Warning, ui::MessageButtons::Ok);
    }
}

} // namespace vellumark::protect
