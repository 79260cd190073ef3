#include "app/picture_bounds.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vellumark::app {
namespace {

// A GIF of `frames` frames of one pixel each on a one-pixel screen: a few bytes a frame.
std::string OnePixelFrames(std::uint64_t frames) {
    std::string bytes("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    for (std::uint64_t i = 0; i < frames; ++i) {
        bytes += std::string("\x21\xF9\x04\x00\x01\x00\x00\x00", 8); // graphic control, 4 bytes
        bytes += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        bytes += std::string("\x02\x02\x44\x01\x00", 5); // code size, one data block, end
    }
    return bytes + ";";
}

// Every frame costs its decoder time however small: an animation of more frames than any logo
// needs is refused from its headers, before it is decoded, whatever its pixels add up to.
TEST(PictureBounds, AnAnimationOfTooManyFramesIsRefused) {
    const testing::TempDir dir;
    struct Case {
        std::uint64_t frames;
        PictureVerdict verdict;
    } cases[] = {
        {1, PictureVerdict::Usable},
        {15, PictureVerdict::Usable},
        {MaxPictureFrames, PictureVerdict::Usable},
        {MaxPictureFrames + 1, PictureVerdict::TooLarge},
        {200000, PictureVerdict::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const PictureCheck check = CheckPicture(dir.Write("logo.gif", OnePixelFrames(c.frames)));
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.header.frames, c.frames);
    }
}

} // namespace
} // namespace vellumark::app
