#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vellumark::references {

// Hands `piece` the text a browser would be given for the stored file at `path`, a piece at a
// time (each of a bounded size): an encrypted page unscrambled line by line in memory (nothing is
// written for it), any other file as it is. Memory stays the same whatever the file's size.
// False when the path is not a regular file (a symbolic link is never followed) or cannot be read,
// or when `piece` returns false to stop early.
bool ReadReadableText(const std::string& path, const std::function<bool(std::string_view)>& piece);

// The same for bytes already read, as one text.
std::string ReadableText(std::string bytes);

} // namespace vellumark::references
