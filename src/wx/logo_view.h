#pragma once

#include <wx/animate.h>
#include <wx/panel.h>

#include <string>

namespace vellumark::wx {

// The logo at the right end of the toolbar: one picture file in a thin frame, a GIF playing its
// animation.
class LogoView : public wxPanel {
public:
    LogoView(wxWindow* parent, const wxSize& size);

    // Throws std::runtime_error when no file exists at `path`. A file that is no picture shows
    // nothing.
    void ShowPictureFile(const std::string& path);

private:
    void CentrePicture();

    wxAnimationCtrl* animation_;
};

} // namespace vellumark::wx
