#include "toolbar_button.h"

#include "app/picture_contrast.h"
#include "text_convert.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include <stdexcept>

namespace vellumark::wx {
namespace {

// The height every picture is given, centred in it: the toolkit centres picture and caption
// together, so pictures of different heights would put the captions on different lines.
constexpr int kPictureHeight = 20;

wxBitmap WithSeeThroughCorner(wxImage image) {
    if (image.GetWidth() > 0 && image.GetHeight() > 0 && !image.HasAlpha()) {
        const int bottom = image.GetHeight() - 1;
        image.SetMaskColour(image.GetRed(0, bottom), image.GetGreen(0, bottom), image.GetBlue(0, bottom));
    }
    if (image.GetWidth() > 0 && image.GetHeight() < kPictureHeight) {
        // The added rows are see-through (the mask colour, or no alpha).
        image.Resize(wxSize(image.GetWidth(), kPictureHeight),
                     wxPoint(0, (kPictureHeight - image.GetHeight()) / 2));
    }
    return wxBitmap(image);
}

// The picture as it stands out on the desktop theme's buttons: dark glyphs are turned light on a
// dark theme.
wxBitmap Legible(const wxBitmap& picture) {
    if (!picture.IsOk()) {
        return picture;
    }
    wxImage image = picture.ConvertToImage();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const app::Rgb background{face.Red(), face.Green(), face.Blue()};
    const bool masked = image.HasMask();
    const app::Rgb mask{image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()};
    const auto visible = [&](int x, int y) {
        const app::Rgb colour{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
        return !(masked && colour == mask) && !(image.HasAlpha() && image.GetAlpha(x, y) == 0);
    };
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (visible(x, y)) {
                sum += app::Luminance({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
                ++count;
            }
        }
    }
    if (count == 0 || !app::NeedsLighterPicture(background, sum / count)) {
        return picture;
    }
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (visible(x, y)) {
                const app::Rgb lighter = app::LightenedForDarkBackground(
                    {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
                image.SetRGB(x, y, lighter.r, lighter.g, lighter.b);
            }
        }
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
    const wxBitmap shown = Legible(picture);
    SetBitmapFocus(shown);
    SetBitmapCurrent(shown);
    SetBitmapPosition(wxTOP);
    SetSize(GetMinSize());
}

void ToolbarButton::SetNormalPicture(const wxBitmap& picture) {
    SetBitmap(Legible(picture), wxTOP);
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
