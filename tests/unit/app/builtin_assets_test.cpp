/*
 * Checks the program's built-in pictures, which are the animated logo GIF and the toolbar button
 * bitmaps. It reads them back with small little-endian readers and a block walker of its own, not
 * with a decoder library. The logo test walks every GIF block and checks the screen, the palette,
 * the loop and each frame's geometry. The bitmap tests read fixed BMP header fields and require
 * all twelve pictures to differ. A fixture gives the file tests a fresh temporary folder, removed
 * after each test, so the written logo can be compared byte for byte and a failed write can be
 * checked for the path in its error.
 */
#include "app/builtin_assets.h"

#include "support/io_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vellumark::app {
namespace {

// Reads a two-byte little-endian value at the offset; the caller keeps at + 1 inside the span.
unsigned Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
// The top byte is widened to 32 bits before its shift, since a byte promoted to int and shifted by
// 24 can reach the sign bit.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

struct GifFrame {
    unsigned left, top, width, height, delay;
    bool transparent;
    unsigned transparentIndex;
};

struct GifWalk {
    unsigned width = 0, height = 0, colours = 0, colourResolution = 0;
    bool loopsForever = false;
    std::vector<GifFrame> frames;
    std::size_t trailerAt = 0;
};

// Walks the GIF's blocks the way a decoder does, so a mistake in the generator's framing shows.
GifWalk WalkGif(std::span<const std::uint8_t> gif) {
    GifWalk walk;
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    walk.width = Le16(gif, 6);
    walk.height = Le16(gif, 8);
    // Packed screen flags: bit 7 says a global palette follows, bits 4 to 6 hold the colour
    // resolution less one, and bits 0 to 2 hold the palette size field.
    const unsigned packed = gif[10];
    EXPECT_TRUE(packed & 0x80) << "global colour table";
    walk.colourResolution = ((packed >> 4) & 7) + 1;
    // A size field of 5 gives 2 << 5 = 64 colours, the count the logo test expects.
    walk.colours = 2u << (packed & 7);
    // The first block starts after the 13-byte header and screen descriptor and the 3-byte palette
    // entries: 13 + 3 * 64 = 205 for the logo.
    std::size_t at = 13 + 3 * walk.colours;
    // Each sub-block starts with its length byte, and the walk jumps over them to the zero-length
    // terminator and past it. On cut-short data at can pass the end, which ends the outer loop
    // with trailerAt still 0.
    auto skipSubBlocks = [&] {
        while (at < gif.size() && gif[at] != 0) {
            at += gif[at] + 1;
        }
        ++at;
    };
    // Delay and transparency from a graphic control block wait here until the image descriptor
    // they belong to.
    GifFrame pending{};
    while (at < gif.size()) {
        if (gif[at] == 0x3b) {
            walk.trailerAt = at;
            break;
        }
        // Graphic control extension: at + 2 is its size byte, at + 3 the flags with transparency
        // in bit 0, at + 4 the delay and at + 6 the transparent index. Stepping two bytes lands on
        // the size byte, so its data is skipped as one sub-block.
        if (gif[at] == 0x21 && gif[at + 1] == 0xf9) {
            pending.delay = Le16(gif, at + 4);
            pending.transparent = gif[at + 3] & 1;
            pending.transparentIndex = gif[at + 6];
            at += 2;
            skipSubBlocks();
        } else if (gif[at] == 0x21 && gif[at + 1] == 0xff) {
            // Application extension: the 11-byte identifier follows the size byte, then comes a
            // sub-block whose id byte 1 and loop count 0 mean loop forever.
            const std::string app(gif.begin() + at + 3, gif.begin() + at + 14);
            walk.loopsForever = app == "NETSCAPE2.0" && gif[at + 15] == 1 && Le16(gif, at + 16) == 0;
            at += 2;
            skipSubBlocks();
        } else if (gif[at] == 0x21) {
            at += 2;
            skipSubBlocks();
        } else if (gif[at] == 0x2c) {
            pending.left = Le16(gif, at + 1);
            pending.top = Le16(gif, at + 3);
            pending.width = Le16(gif, at + 5);
            pending.height = Le16(gif, at + 7);
            EXPECT_EQ(gif[at + 9] & 0x80, 0) << "no local colour table";
            at += 11; // descriptor and LZW minimum code size
            skipSubBlocks();
            // The frame takes what the last control block set, and pending is reset so a frame
            // without one reads zero delay and no transparency.
            walk.frames.push_back(pending);
            pending = {};
        } else {
            // Any other byte means the walk has lost its place, so it stops rather than read on.
            ADD_FAILURE() << "unknown block at " << at;
            break;
        }
    }
    return walk;
}

TEST(BuiltinAssetsTest, LogoIsTheDesignedLoopingAnimation) {
    const auto gif = BuiltinLogoGif();
    // The length is asserted first, so a picture of another size stops the test before the walker
    // reads offsets from it.
    ASSERT_EQ(gif.size(), 9942u);
    const GifWalk walk = WalkGif(gif);
    EXPECT_EQ(walk.width, 48u);
    EXPECT_EQ(walk.height, 36u);
    EXPECT_EQ(walk.colours, 64u);
    EXPECT_EQ(walk.colourResolution, 6u);
    EXPECT_TRUE(walk.loopsForever);
    EXPECT_EQ(walk.trailerAt, gif.size() - 1) << "the trailer is the last byte";
    ASSERT_EQ(walk.frames.size(), 15u);
    for (std::size_t i = 0; i < walk.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const GifFrame& f = walk.frames[i];
        EXPECT_EQ(f.delay, 8u);
        // Only the first frame covers the whole 48-pixel screen and is opaque. Each later frame is
        // 36 wide from left 6, so it ends at 42, and index 62 marks its pixels that leave the
        // frame below visible.
        if (i == 0) {
            EXPECT_EQ(f.left, 0u);
            EXPECT_EQ(f.width, 48u);
            EXPECT_FALSE(f.transparent);
        } else {
            EXPECT_EQ(f.left, 6u);
            EXPECT_EQ(f.width, 36u);
            EXPECT_TRUE(f.transparent);
            EXPECT_EQ(f.transparentIndex, 62u);
        }
        EXPECT_EQ(f.top, 0u);
        EXPECT_EQ(f.height, 36u);
    }
}

TEST(BuiltinAssetsTest, ButtonPicturesAre256ColourBitmapsOfTheDesignedSizes) {
    struct Case {
        ui::ToolbarButton button;
        std::int32_t width, height;
    };
    const Case cases[] = {{ui::ToolbarButton::Back, 15, 13},   {ui::ToolbarButton::Forward, 15, 13},
                          {ui::ToolbarButton::Open, 20, 17},   {ui::ToolbarButton::Home, 19, 20},
                          {ui::ToolbarButton::Search, 20, 20}, {ui::ToolbarButton::Exit, 19, 19}};
    for (const Case& c : cases) {
        for (auto look : {ui::ButtonLook::Focused, ui::ButtonLook::Normal}) {
            const auto bmp = BuiltinButtonPicture(c.button, look);
            SCOPED_TRACE(::testing::Message()
                         << "button " << static_cast<int>(c.button)
                         << (look == ui::ButtonLook::Focused ? ", focused" : ", normal"));
            // 54 bytes are the 14-byte file header and the 40-byte info header, so every field
            // read below lies inside the picture.
            ASSERT_GT(bmp.size(), 54u);
            EXPECT_EQ(bmp[0], 'B');
            EXPECT_EQ(bmp[1], 'M');
            // Offset 2 holds the file size, offsets 18 and 22 the signed width and height, 28 the
            // bits per pixel and 46 the palette colour count.
            EXPECT_EQ(Le32(bmp, 2), bmp.size());
            EXPECT_EQ(static_cast<std::int32_t>(Le32(bmp, 18)), c.width);
            EXPECT_EQ(static_cast<std::int32_t>(Le32(bmp, 22)), c.height);
            EXPECT_EQ(Le16(bmp, 28), 8u) << "bits per pixel";
            EXPECT_EQ(Le32(bmp, 46), 256u) << "colours in the table";
        }
        // Both looks are copied into vectors so their bytes, not their addresses, are compared.
        EXPECT_NE(std::vector(BuiltinButtonPicture(c.button, ui::ButtonLook::Focused).begin(),
                              BuiltinButtonPicture(c.button, ui::ButtonLook::Focused).end()),
                  std::vector(BuiltinButtonPicture(c.button, ui::ButtonLook::Normal).begin(),
                              BuiltinButtonPicture(c.button, ui::ButtonLook::Normal).end()))
            << "the two looks differ";
    }
}

class BuiltinAssetsFilesTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; the trailing
    // slash lets tests append file names directly.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "assets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
    static std::vector<std::uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string folder_;
};

TEST_F(BuiltinAssetsFilesTest, WritesTheLogoByteForByteReplacingAFileThere) {
    const std::string path = folder_ + "logo.png"; // any name: the logo is written under the configured one
    // A file already stands at the path, so the write must replace an existing file rather than
    // create a new one.
    std::ofstream(path) << "an older, longer file that must not leave a tail behind the picture......";
    WriteBuiltinLogo(path);
    const auto gif = BuiltinLogoGif();
    EXPECT_EQ(Read(path), std::vector<std::uint8_t>(gif.begin(), gif.end()));
}

TEST_F(BuiltinAssetsFilesTest, UnwritableLogoRaisesAnIoErrorNamingTheFile) {
    // The parent folder is never created, so the write cannot open the file and must throw an
    // IoError whose message contains the path.
    const std::string path = folder_ + "missing-folder/rhcorner.gif";
    try {
        WriteBuiltinLogo(path);
        FAIL() << "no error";
    } catch (const support::IoError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

TEST(BuiltinAssetsTest, EveryButtonHasTwoPicturesOfItsOwn) {
    std::set<std::vector<std::uint8_t>> pictures;
    for (auto button : {ui::ToolbarButton::Back, ui::ToolbarButton::Forward, ui::ToolbarButton::Open,
                        ui::ToolbarButton::Home, ui::ToolbarButton::Search, ui::ToolbarButton::Exit}) {
        for (auto look : {ui::ButtonLook::Focused, ui::ButtonLook::Normal}) {
            const auto bmp = BuiltinButtonPicture(button, look);
            pictures.emplace(bmp.begin(), bmp.end());
        }
    }
    // Six buttons in two looks make twelve; the set keeps one copy of equal pictures, so any
    // shared picture lowers the count.
    EXPECT_EQ(pictures.size(), 12u);
}

} // namespace
} // namespace vellumark::app
