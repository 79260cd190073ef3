#include "toolbar_button.h"

#include "text_convert.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <stdexcept>

namespace vellumark::wx {
namespace {

wxBitmap WithSeeThroughCorner(wxImage image) {
    if (image.GetWidth() > 0 && image.GetHeight() > 0 && !image.HasAlpha()) {
        const int bottom = image.GetHeight() - 1;
        image.SetMaskColour(image.GetRed(0, bottom), image.GetGreen(0, bottom), image.GetBlue(0, bottom));
    }
    return wxBitmap(image);
}

} // namespace

ToolbarButton::ToolbarButton(wxWindow* parent, const wxPoint& position, const wxSize& size,
                             const wxString& caption)
    : wxButton(parent, wxID_ANY, caption, position, size, wxBU_EXACTFIT | wxBORDER_NONE) {
    SetFont(GetFont().Smaller());
    // Controls in a sizer-free panel are never resized by the toolkit; the designed size holds.
    SetMinSize(size);
    SetMaxSize(size);
}

void ToolbarButton::SetFocusedPicture(const wxBitmap& picture) {
    SetBitmapFocus(picture);
    SetBitmapCurrent(picture);
    SetBitmapPosition(wxTOP);
    SetSize(GetMinSize());
}

void ToolbarButton::SetNormalPicture(const wxBitmap& picture) {
    SetBitmap(picture, wxTOP);
    SetSize(GetMinSize());
}

wxBitmap ButtonPictureFromBytes(std::span<const std::uint8_t> bmp) {
    wxMemoryInputStream stream(bmp.data(), bmp.size());
    wxImage image;
    {
        wxLogNull quiet;
        image.LoadFile(stream, wxBITMAP_TYPE_BMP);
    }
    return image.IsOk() ? WithSeeThroughCorner(image) : wxBitmap();
}

wxBitmap ButtonPictureFromFile(const std::string& path) {
    wxImage image;
    {
        // The toolkit would pop up its own log window; the error below says it all.
        wxLogNull quiet;
        image.LoadFile(ToWx(path), wxBITMAP_TYPE_BMP);
    }
    if (!image.IsOk()) {
        throw std::runtime_error(path + " is not a valid bitmap.");
    }
    return WithSeeThroughCorner(image);
}

} // namespace vellumark::wx
