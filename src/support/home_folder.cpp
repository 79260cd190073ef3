/*
 * Finds the home folder from $HOME, else the user database, else the root.
 */
#include "support/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vellumark::support {

std::string HomeFolder() {
    // An empty or relative $HOME fails the first-character test and is skipped.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

} // namespace vellumark::support
