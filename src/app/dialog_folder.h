#pragma once

#include <string>

namespace vellumark::app {

// The folder a file dialog (Open, Print to File) opens in: the folder the reader last used in
// it, or the reader's home when there is none. A folder inside `privateFolder` never counts:
// that folder is deleted at exit, with anything the reader would save there.
std::string DialogStartFolder(const std::string& lastUsedFolder, const std::string& homeFolder,
                              const std::string& privateFolder);

} // namespace vellumark::app
