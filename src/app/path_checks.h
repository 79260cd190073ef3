#pragma once

#include <string>

namespace vellumark::app {

// The process's current directory, ending with '/'; empty when it cannot be told.
std::string CurrentDirectory();

// Makes `folder` the current directory. Failures are ignored on purpose: the viewer goes on in
// whatever directory it is in.
void ChangeDirectoryQuietly(const std::string& folder);

// The folder part of `path`: everything up to and including its last '/' (empty when none).
std::string FolderPart(const std::string& path);

} // namespace vellumark::app
