#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vellumark::support {

// The picture formats the viewer shows in its own window (button pictures and the logo).
enum class PictureFormat { Gif, Png, Jpeg, Bmp };

// What a picture's header says about the memory its decoding takes, read without decoding it: a
// picture whose header promises billions of pixels decodes from a file of a few bytes.
struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    // The picture's size as shown (a GIF's logical screen).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The widest and the tallest of its frames (a GIF frame may be larger than its screen).
    std::uint32_t largestSide = 0;
    // Pixels over all frames, each frame counted at least at the picture's size: what a decoder
    // that keeps every frame of an animation holds.
    std::uint64_t framePixels = 0;
    // How many frames it holds (1 for a still picture): a decoder spends time and memory on each,
    // however small.
    std::uint64_t frames = 1;
};

// Reads the header of the picture at `path` (for a GIF, every frame's header, skipping the frames'
// data). Nothing when the file cannot be read, is in none of the formats above, or its header is
// cut short or malformed.
std::optional<PictureHeader> ReadPictureHeader(const std::string& path);

} // namespace vellumark::support
