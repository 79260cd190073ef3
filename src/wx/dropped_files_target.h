#pragma once

#include <wx/dnd.h>

#include <functional>
#include <string>
#include <vector>

namespace vellumark::wx {

// Files dropped from a file manager, handed on as local paths in the order the drop lists them.
class DroppedFilesTarget : public wxFileDropTarget {
public:
    using Handler = std::function<void(const std::vector<std::string>&)>;
    explicit DroppedFilesTarget(Handler handler) : handler_(std::move(handler)) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    Handler handler_;
};

} // namespace vellumark::wx
