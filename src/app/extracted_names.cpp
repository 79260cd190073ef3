/*
 * Maps a path to the last extracted file in the same folder whose name differs from it only in
 * ASCII letter case.
 */
#include "app/extracted_names.h"
#include "support/files.h"

#include "app/path_checks.h"
#include "support/text_helpers.h"

namespace vellumark::app {

std::string FindExtractedFile(const std::vector<std::string>& extractedFiles, const std::string& path) {
    const std::string folder = FolderPart(path);
    const std::string name = support::AsciiUpper(std::string_view(path).substr(folder.size()));
    if (name.empty()) {
        return path;
    }
    // Walking backwards makes the last extracted match win. The folder part must match exactly,
    // and only the name ignores case. For example, "/b/Back.BMP" finds "/b/back.bmp" when that
    // file still exists.
    for (auto item = extractedFiles.rbegin(); item != extractedFiles.rend(); ++item) {
        if (item->size() == path.size() && FolderPart(*item) == folder &&
            support::AsciiUpper(std::string_view(*item).substr(folder.size())) == name &&
            support::FileExists(*item)) {
            return *item;
        }
    }
    return path;
}

} // namespace vellumark::app
