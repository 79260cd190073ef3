#include "app/picture_contrast.h"

#include <algorithm>
#include <cmath>

namespace vellumark::app {
namespace {

// Below this a background counts as dark; a picture must be this much lighter than a dark
// background to stand out from it.
constexpr double kDarkBelow = 0.5;
constexpr double kClearlyLighter = 0.4;
// Lightened colours keep at least this lightness: clearly above a dark background.
constexpr double kLightestFloor = 0.55;

} // namespace

double Luminance(Rgb colour) {
    // The weights of the eye's sensitivity to each primary (ITU-R BT.709).
    return (0.2126 * colour.r + 0.7152 * colour.g + 0.0722 * colour.b) / 255.0;
}

bool NeedsLighterPicture(Rgb background, double pictureLuminance) {
    const double backgroundLuminance = Luminance(background);
    return backgroundLuminance < kDarkBelow && pictureLuminance < backgroundLuminance + kClearlyLighter;
}

Rgb LightenedForDarkBackground(Rgb colour) {
    // Lightness is the mean of the largest and smallest component; moving every component by
    // the same amount keeps the hue and moves the lightness to its new place.
    const int largest = std::max({colour.r, colour.g, colour.b});
    const int smallest = std::min({colour.r, colour.g, colour.b});
    const double lightness = (largest + smallest) / 2.0;
    const double target = 255.0 * kLightestFloor + (1.0 - kLightestFloor) * (255.0 - lightness);
    const int shift = static_cast<int>(std::lround(target - lightness));
    const auto moved = [shift](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(c + shift, 0, 255));
    };
    return {moved(colour.r), moved(colour.g), moved(colour.b)};
}

} // namespace vellumark::app
