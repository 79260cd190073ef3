#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>

#include <cstdint>
#include <span>
#include <string>

namespace vellumark::wx {

// A toolbar button: a caption under a picture, with one picture for its focused (or hovered)
// look and another for its normal look.
class ToolbarButton : public wxButton {
public:
    ToolbarButton(wxWindow* parent, const wxPoint& position, const wxSize& size, const wxString& caption);

    void SetFocusedPicture(const wxBitmap& picture);
    void SetNormalPicture(const wxBitmap& picture);
};

// A picture for a button from BMP bytes or a BMP file. As with classic toolbar glyphs, the
// colour of the bottom-left pixel is see-through. The file variant throws std::runtime_error
// naming the file when it is not a readable bitmap.
wxBitmap ButtonPictureFromBytes(std::span<const std::uint8_t> bmp);
wxBitmap ButtonPictureFromFile(const std::string& path);

} // namespace vellumark::wx
