#pragma once

#include <optional>
#include <string>

namespace vellumark::references {

// The text a browser would be given for the stored file at `path`: an encrypted page unscrambled
// line by line in memory (nothing is written for it), any other file as it is. Nothing when the
// path is not a regular file (a symbolic link is never followed) or cannot be read.
std::optional<std::string> ReadReadableText(const std::string& path);

// The same for bytes already read.
std::string ReadableText(std::string bytes);

} // namespace vellumark::references
