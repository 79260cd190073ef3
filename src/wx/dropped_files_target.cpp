/*
 * Turns each dropped name into a local path, keeps the drop's order, hands the list on, and always
 * accepts the drop.
 */
#include "dropped_files_target.h"

#include "text_convert.h"

namespace vellumark::wx {

bool DroppedFilesTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
    std::vector<std::string> files;
    for (const wxString& name : names) {
        files.push_back(PathFromWx(name));
    }
    handler_(files);
    return true;
}

} // namespace vellumark::wx
