/*
 * Checks a picture's header against the window's size limits before anything decodes it, and turns
 * that check into an error for button pictures, which must also be BMP.
 */
#include "app/picture_bounds.h"

#include <stdexcept>

namespace vellumark::app {

PictureCheck CheckPicture(const std::string& path) {
    const auto header = support::ReadPictureHeader(path);
    if (!header) {
        // An unreadable header gives the default check: NotAPicture with an empty header.
        return {};
    }
    if (header->width == 0 || header->height == 0) {
        return {PictureVerdict::NotAPicture, *header};
    }
    // Every bound must hold: largestSide, framePixels and frames are tested as well as the stated
    // width and height, so any one over its limit makes the picture TooLarge.
    const bool fits = header->width <= MaxPictureSide && header->height <= MaxPictureSide &&
                      header->largestSide <= MaxPictureSide && header->framePixels <= MaxPicturePixels &&
                      header->frames <= MaxPictureFrames;
    return {fits ? PictureVerdict::Usable : PictureVerdict::TooLarge, *header};
}

void RequireUsableButtonPicture(const std::string& path) {
    const PictureCheck check = CheckPicture(path);
    // A zero-sized or unreadable header and any format other than BMP all give the same "not a
    // valid bitmap" error.
    if (check.verdict == PictureVerdict::NotAPicture || check.header.format != support::PictureFormat::Bmp) {
        throw std::runtime_error(path + " is not a valid bitmap.");
    }
    if (check.verdict == PictureVerdict::TooLarge) {
        throw std::runtime_error(
            path + " is not a usable bitmap: it is " + std::to_string(check.header.width) + " x " +
            std::to_string(check.header.height) + " pixels, and a button picture may be at most " +
            std::to_string(MaxPictureSide) + " a side.");
    }
}

} // namespace vellumark::app
