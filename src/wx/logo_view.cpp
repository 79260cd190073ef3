#include "logo_view.h"

#include "text_convert.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <stdexcept>

namespace vellumark::wx {

LogoView::LogoView(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_SIMPLE),
      animation_(new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                     wxAC_NO_AUTORESIZE)) {
    SetMinSize(size);
    SetMaxSize(size);
    animation_->Hide();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        CentrePicture();
        event.Skip();
    });
}

void LogoView::ShowPictureFile(const std::string& path) {
    const wxString name = ToWx(path);
    if (!wxFileName::FileExists(name)) {
        throw std::runtime_error("Cannot open the picture " + path + ".");
    }
    animation_->Stop();
    wxLogNull quiet; // a broken picture is simply not shown
    wxAnimation animation;
    if (animation.LoadFile(name) && animation.IsOk()) {
        animation_->SetAnimation(animation);
        animation_->SetSize(animation.GetSize());
        animation_->Play();
    } else {
        wxImage still(name);
        animation_->SetAnimation(wxNullAnimation);
        animation_->SetInactiveBitmap(still.IsOk() ? wxBitmap(still) : wxBitmap());
        animation_->SetSize(still.IsOk() ? still.GetSize() : wxSize(0, 0));
    }
    animation_->Show();
    CentrePicture();
}

void LogoView::CentrePicture() {
    const wxSize area = GetClientSize();
    const wxSize picture = animation_->GetSize();
    animation_->Move(std::max(0, (area.x - picture.x) / 2), std::max(0, (area.y - picture.y) / 2));
}

} // namespace vellumark::wx
