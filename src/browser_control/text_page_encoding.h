#pragma once

#include <optional>
#include <string>

namespace vellumark::browser_control {

// The encoding the view reads the file at `path` in when the file names none itself, for a text
// page (a name ending in ".txt", any letter case): a text file has no place to name its encoding,
// and the books hold text files written on Linux (UTF-8) and on Windows (Windows-1252) alike. So a
// text page whose bytes are valid UTF-8 is read as "UTF-8", any other as "windows-1252" (as is a
// file that cannot be read: the view will report that itself). Nothing for other files, which
// keep the view's own default (an HTML page names its encoding in its markup).
std::optional<std::string> TextPageEncoding(const std::string& path);

} // namespace vellumark::browser_control
