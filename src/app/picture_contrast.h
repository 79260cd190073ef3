#pragma once

#include <cstdint>

namespace vellumark::app {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// How light a colour looks, from 0 (black) to 1 (white).
double Luminance(Rgb colour);

// Toolbar pictures are drawn for a light toolbar: dark glyphs. On a dark desktop theme they
// would all but vanish. True when `background` is dark and the picture's visible pixels
// (`pictureLuminance` is their average) are not clearly lighter than it.
bool NeedsLighterPicture(Rgb background, double pictureLuminance);

// The colour for a dark background: its lightness turned over into the upper half of the scale,
// its hue kept. Black becomes white, dark grey light grey, a dark blue a light blue; what was
// darker comes out lighter, so a picture's shading still reads.
Rgb LightenedForDarkBackground(Rgb colour);

} // namespace vellumark::app
