#pragma once

#include "support/picture_header.h"

#include <cstdint>
#include <string>

namespace vellumark::app {

// The pictures of the viewer's own window (the logo, 67 x 47, and button pictures about 20
// pixels high) never need more than this a side, even on the densest screen. A picture's header
// is checked against it before the picture is decoded: a few bytes of a book can promise a picture
// whose decoding takes gigabytes and many seconds.
inline constexpr std::uint32_t MaxPictureSide = 4096;
// An animation may hold no more pixels, over all its frames, than one picture of the largest size.
inline constexpr std::uint64_t MaxPicturePixels = std::uint64_t{MaxPictureSide} * MaxPictureSide;

// Nor more frames than this: each frame costs its decoder time however small it is, and a logo of a
// few kilobytes can hold hundreds of thousands of one-pixel frames. Ten thousand frames is over
// five minutes of animation at the fastest pace a GIF sets.
inline constexpr std::uint64_t MaxPictureFrames = 10000;

enum class PictureVerdict { Usable, NotAPicture, TooLarge };

struct PictureCheck {
    PictureVerdict verdict = PictureVerdict::NotAPicture;
    support::PictureHeader header; // as read, when it could be
};

// Reads the header of the picture at `path` and says whether the window may decode it.
PictureCheck CheckPicture(const std::string& path);

// Throws std::runtime_error naming the file unless the picture at `path` is a bitmap (BMP) that
// may be decoded: the same error as a bitmap that cannot be read.
void RequireUsableButtonPicture(const std::string& path);

} // namespace vellumark::app
