/*
 * Shows one picture file centred in a fixed-size framed panel, using a single wxAnimationCtrl for
 * animated GIFs and still pictures alike. The format read from the file's header picks the
 * decoder. The control stays hidden until the first picture is shown, and it is centred again
 * after every resize.
 */
#include "logo_view.h"

#include "support/picture_header.h"
#include "text_convert.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <stdexcept>

namespace vellumark::wx {
namespace {

// Still pictures only. Gif falls through to the GIF type, but ShowPictureFile never calls this for
// a GIF.
wxBitmapType StillPictureType(support::PictureFormat format) {
    switch (format) {
    case support::PictureFormat::Png:
        return wxBITMAP_TYPE_PNG;
    case support::PictureFormat::Jpeg:
        return wxBITMAP_TYPE_JPEG;
    case support::PictureFormat::Bmp:
        return wxBITMAP_TYPE_BMP;
    case support::PictureFormat::Gif:
        break;
    }
    return wxBITMAP_TYPE_GIF;
}

} // namespace

LogoView::LogoView(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_SIMPLE),
      animation_(new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                     wxAC_NO_AUTORESIZE)) {
    // Equal minimum and maximum sizes stop a sizer from ever stretching or shrinking the logo.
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
    // Stops the previous animation before its control gets new content.
    animation_->Stop();
    wxLogNull quiet; // a broken picture is simply not shown
    // Decoded only by the decoder of the format its header was checked as, never one the toolkit
    // guesses from the name or the content.
    const auto header = support::ReadPictureHeader(path);
    wxAnimation animation;
    wxFileInputStream stream(name);
    // A GIF that fails to load as an animation lands in the still branch. Because its format is
    // Gif, nothing is decoded there and the control is left empty at 0x0.
    if (header && header->format == support::PictureFormat::Gif && stream.IsOk() &&
        animation.Load(stream, wxANIMATION_TYPE_GIF) && animation.IsOk()) {
        animation_->SetAnimation(animation);
        animation_->SetSize(animation.GetSize());
        animation_->Play();
    } else {
        wxImage still;
        if (header && header->format != support::PictureFormat::Gif) {
            still.LoadFile(name, StillPictureType(header->format));
        }
        animation_->SetAnimation(wxNullAnimation);
        animation_->SetInactiveBitmap(still.IsOk() ? wxBitmap(still) : wxBitmap());
        // A picture that failed to decode gets a zero size, so an empty bitmap draws nothing.
        animation_->SetSize(still.IsOk() ? still.GetSize() : wxSize(0, 0));
    }
    animation_->Show();
    CentrePicture();
}

void LogoView::CentrePicture() {
    const wxSize area = GetClientSize();
    const wxSize picture = animation_->GetSize();
    // Negative offsets are clamped to 0. For example, a client width of 60 and a picture width of
    // 80 give (60-80)/2 = -10, which becomes 0, so an oversized picture sits at the top-left and
    // is clipped.
    animation_->Move(std::max(0, (area.x - picture.x) / 2), std::max(0, (area.y - picture.y) / 2));
}

} // namespace vellumark::wx
