/*
 * Tests ReadPictureHeader, which gives a file's format, width, height, largest side and frame
 * pixels. Pictures from another encoder must read at their true sizes. Headers promising huge
 * pictures must be reported as they stand, not capped. Cut, malformed or foreign files, missing
 * paths, folders and FIFOs must be refused. A cut GIF keeps the frames before the cut. Each case
 * is first written to a real file, because the reader takes a path.
 */
#include "support/picture_header.h"

#include "test_support/pictures.h"
#include "test_support/temp_dir.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vellumark::support {
namespace {

using testing::PutBig;
using testing::PutLittle;
using testing::TestPicture;

// A GIF with a screen of `side` x `side` and `frames` frames of one pixel each.
std::string GifOfFrames(std::uint32_t side, int frames) {
    // The header is padded to 13 bytes so the screen width and height can be written little-endian
    // at offsets 6 and 8.
    std::string bytes = "GIF89a";
    bytes += std::string(7, '\0');
    PutLittle(bytes, 6, side, 2);
    PutLittle(bytes, 8, side, 2);
    // Each frame adds 23 bytes and, lying inside the screen, counts the screen's area, so
    // GifOfFrames(1000, 50) gives 50 × 1000 × 1000 = 50000000 frame pixels.
    for (int i = 0; i < frames; ++i) {
        bytes += std::string("\x21\xF9\x04\x00\x08\x00\x00\x00", 8); // graphic control, 4 bytes
        bytes += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        bytes += std::string("\x02\x02\x44\x01\x00", 5); // code size, one data block, end
    }
    return bytes + ";";
}

// largestSide is the longest side of the screen or of any frame. framePixels adds one count per
// frame: in these cases that is the screen's area for a frame inside it and the frame's own area
// for one beyond it.
struct Expected {
    PictureFormat format;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t largestSide;
    std::uint64_t framePixels;
};

struct Case {
    const char* name;
    std::string bytes;
    Expected expected;
};

// Each case's bytes, written to a real file, read as the expected header.
void ExpectHeaders(const std::vector<Case>& cases) {
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = ReadPictureHeader(dir.Write("picture", c.bytes));
        // ASSERT returns from this helper, so a refused header also skips every case after it.
        ASSERT_TRUE(header);
        EXPECT_EQ(header->format, c.expected.format);
        EXPECT_EQ(header->width, c.expected.width);
        EXPECT_EQ(header->height, c.expected.height);
        EXPECT_EQ(header->largestSide, c.expected.largestSide);
        EXPECT_EQ(header->framePixels, c.expected.framePixels);
    }
}

// For a still picture framePixels is just width × height, e.g. 3 × 2 = 6 for red.png.
TEST(PictureHeader, SizesOfPicturesFromAnotherEncoder) {
    ExpectHeaders({
        {"png", TestPicture("red.png"), {PictureFormat::Png, 3, 2, 3, 6}},
        {"baseline jpeg", TestPicture("blue.jpg"), {PictureFormat::Jpeg, 5, 4, 5, 20}},
        {"progressive jpeg", TestPicture("progressive.jpg"), {PictureFormat::Jpeg, 5, 4, 5, 20}},
        {"bmp", TestPicture("green.bmp"), {PictureFormat::Bmp, 3, 2, 3, 6}},
        {"bmp with the oldest header", TestPicture("core.bmp"), {PictureFormat::Bmp, 3, 2, 3, 6}},
        {"still gif", TestPicture("still.gif"), {PictureFormat::Gif, 7, 5, 7, 35}},
        // Two frames, 6 x 3 and 2 x 2 with a colour table of its own: each counts as the screen.
        {"animated gif", TestPicture("anim.gif"), {PictureFormat::Gif, 6, 3, 6, 36}},
    });
}

// What a hostile book does: a tiny file whose header promises an enormous picture.
TEST(PictureHeader, HugeSizesAreReadAsTheyStand) {
    std::string topDown = TestPicture("green.bmp");
    // A negative BMP height marks a top-down bitmap, so its size reads as 3 × 20000, giving 60000
    // frame pixels.
    PutLittle(topDown, 22, static_cast<std::uint32_t>(-20000), 4);
    std::string bigFrame = TestPicture("anim.gif");
    PutLittle(bigFrame, 0x4C, 30000, 2); // the second frame's width
    std::string tallJpeg = TestPicture("blue.jpg");
    // PutBig writes 60000 into the two bytes five past the frame marker, the height, so the JPEG
    // reads as 5 × 60000 = 300000 pixels.
    const auto frame = tallJpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    PutBig(tallJpeg, frame + 5, 60000, 2);

    ExpectHeaders({
        {"png", testing::PngOfSize(20000, 20000), {PictureFormat::Png, 20000, 20000, 20000, 400000000}},
        {"run-length bmp",
         testing::RleBitmap(20000, 20000),
         {PictureFormat::Bmp, 20000, 20000, 20000, 400000000}},
        {"top-down bmp", topDown, {PictureFormat::Bmp, 3, 20000, 20000, 60000}},
        {"gif frame beyond its screen", bigFrame, {PictureFormat::Gif, 6, 3, 30000, 18 + 60000}},
        {"gif of many frames", GifOfFrames(1000, 50), {PictureFormat::Gif, 1000, 1000, 1000, 50000000}},
        {"jpeg", tallJpeg, {PictureFormat::Jpeg, 5, 60000, 60000, 300000}},
    });
}

TEST(PictureHeader, WhatIsNoPictureOfTheseFormatsIsRefused) {
    std::string laterHeight = TestPicture("blue.jpg"); // a height given only after the data
    // A zero height in the frame header defers the height until after the data, and such a file is
    // refused.
    PutBig(laterHeight, laterHeight.find("\xFF\xC0") + 5, 0, 2);
    std::string pngWithoutHeader = TestPicture("red.png");
    // Overwrites the first chunk's type, so IHDR no longer comes first.
    pngWithoutHeader.replace(12, 4, "gAMA");
    std::string negativeWidth = TestPicture("green.bmp");
    PutLittle(negativeWidth, 18, static_cast<std::uint32_t>(-3), 4);
    std::string badHeaderSize = TestPicture("green.bmp");
    // Sets the info header's size field to 8, which matches no known header size.
    PutLittle(badHeaderSize, 14, 8, 4);

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another format (TIFF)", TestPicture("red.tiff")},
        {"text", "<html>not a picture</html>"},
        {"png cut in its header", TestPicture("red.png").substr(0, 20)},
        {"png without IHDR first", pngWithoutHeader},
        {"gif cut in its screen", TestPicture("still.gif").substr(0, 9)},
        {"gif87 lookalike", "GIF88a" + TestPicture("still.gif").substr(6)},
        {"jpeg cut before its frame", TestPicture("blue.jpg").substr(0, 30)},
        {"jpeg whose height comes later", laterHeight},
        {"jpeg without markers", std::string("\xFF\xD8\x00\x00\x00\x00", 6)},
        {"bmp cut in its header", TestPicture("green.bmp").substr(0, 20)},
        {"bmp of negative width", negativeWidth},
        {"bmp with a header of no known size", badHeaderSize},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadPictureHeader(dir.Write("picture", c.bytes)));
    }
    EXPECT_FALSE(ReadPictureHeader(dir / "missing.png"));
    EXPECT_FALSE(ReadPictureHeader(dir.Path())) << "a folder";
    // Opening a FIFO for reading blocks until a writer appears, so this checks that the reader
    // refuses it instead of hanging.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(ReadPictureHeader(dir / "fifo.png")) << "refused, not waited on";
}

// A cut GIF is shown as far as it goes by its decoder, so the frames before the cut count.
TEST(PictureHeader, AGifCutShortCountsTheFramesBeforeTheCut) {
    const std::string whole = GifOfFrames(10, 3);
    testing::TempDir dir;
    // Cutting the last 10 bytes removes the trailer, the third frame's 5 data bytes and 4 of its
    // 10 descriptor bytes. That leaves two whole 10 × 10 frames, so 200.
    const auto header = ReadPictureHeader(dir.Write("cut.gif", whole.substr(0, whole.size() - 10)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->framePixels, 200u);
}

} // namespace
} // namespace vellumark::support
