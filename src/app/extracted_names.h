#pragma once

#include <string>
#include <vector>

namespace vellumark::app {

// Books are made on systems whose file names ignore letter case: a book zipped there may store its
// configuration as "kestra.cfg", and its configuration may name "Back.BMP" for the file it stores
// as "back.bmp". There, the file a name opens is the last one extracted under that name in any
// letter case, and so it is here.
//
// The file `path` names among `extractedFiles`: the last extracted file, not a folder, that exists
// in the same folder as `path` and whose name equals the name of `path` ignoring ASCII letter case.
// `path` itself when there is none.
std::string FindExtractedFile(const std::vector<std::string>& extractedFiles, const std::string& path);

} // namespace vellumark::app
