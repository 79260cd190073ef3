#pragma once

#include <string>

namespace vellumark::support {

// The user's home folder: $HOME when it is an absolute path, else the one the user database
// gives, else "/". No trailing '/'.
std::string HomeFolder();

} // namespace vellumark::support
