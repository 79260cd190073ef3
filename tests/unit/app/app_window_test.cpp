/*
 * Drives ApplyWindowSize and ShowLogo. ApplyWindowSize turns a configured width and height into a
 * window that is maximised, centred or placed on a FakeMainWindowView. ShowLogo either names a
 * logo file found in the current directory or writes the built-in picture into a temporary folder
 * and names that. Each test sets the fake's screen width and work area, or the current directory,
 * and makes one call. It then compares what the fake recorded: the maximised and centred flags,
 * the bounds, or the list of logo paths.
 */
#include "app/builtin_assets.h"
#include "app/window_layout.h"

#include "fakes/fake_main_window_view.h"
#include "support/io_error.h"
#include "test_support/pictures.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vellumark::app {
namespace {

using testing::CurrentDirectoryGuard;
using testing::FakeMainWindowView;
using testing::TempFolder;

TEST(ApplyWindowSize, FollowsTheSizeTable) {
    using Bounds = FakeMainWindowView::Bounds;
    // One row of the size table. Width 1 maximises and leaves the bounds empty. Width 2 sizes from
    // the screen, so its height is ignored (999 and 77 change nothing). Any other pair is taken as
    // it is and centred, with 188, 147 in the position slots of every centred row.
    struct Case {
        int width, height, screen;
        bool maximized, centred;
        Bounds bounds;
    } cases[] = {
        {1, 999, 1280, true, false, Bounds{}},
        {2, 2, 640, false, true, Bounds{188, 147, 426, 320}},
        {2, 2, 800, false, true, Bounds{188, 147, 533, 400}},
        {2, 77, 1024, false, true, Bounds{188, 147, 682, 512}},
        {2, 2, 1280, false, false, Bounds{140, 80, 800, 600}},
        {2, 2, 1920, false, false, Bounds{140, 80, 800, 600}},
        {700, 2, 1280, false, true, Bounds{188, 147, 700, 2}},
        {1024, 768, 800, false, true, Bounds{188, 147, 1024, 768}},
        {0, 0, 1280, false, true, Bounds{188, 147, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " on " << c.screen);
        FakeMainWindowView window;
        window.screenWidth = c.screen;
        // The work area is never narrower than 1280 and is 1024 high, so no row here is cut down
        // by it: 1024 x 768 on an 800 screen stays 1024 x 768. Clamping is tested separately
        // below.
        window.workArea = {0, 0, std::max(c.screen, 1280), 1024};
        // Below a 1280 screen, width 2 gives two thirds of the screen by half of it, truncated:
        // 640 gives 426 x 320 and 1024 gives 682 x 512. From 1280 up it gives 800 x 600 at 140,
        // 80, not centred.
        ApplyWindowSize(c.width, c.height, window);
        EXPECT_EQ(window.maximized, c.maximized);
        EXPECT_EQ(window.centred, c.centred);
        EXPECT_EQ(window.bounds, c.bounds);
    }
}

// The toolkit reads a negative size as "keep the current one", and a page view far larger than
// the screen asks for buffers of gigabytes: the window gets the asked size, bounded by the work
// area, and nothing below none.
TEST(ApplyWindowSize, StaysWithinTheWorkArea) {
    using Bounds = FakeMainWindowView::Bounds;
    // Screen areas are left, top, width, height; belowAPanel starts 30 down, so a full 1280 x 1024
    // request is cut to its 994 height.
    const ui::ScreenArea screen{0, 0, 1280, 1024};
    const ui::ScreenArea belowAPanel{0, 30, 1280, 994};
    const ui::ScreenArea small{0, 0, 700, 500};
    // Sizes are clamped to the work area and negatives to 0: 32768 x 300 becomes 1280 x 300, and
    // the lowest int height becomes 0. The fixed 800 x 600 place of width 2 is moved inside the
    // area: to the corner 200, 100, to 100, 40 in a 900 x 640 area, or shrunk to 700 x 500 at 0,
    // 0.
    struct Case {
        int width, height;
        ui::ScreenArea workArea;
        bool centred;
        Bounds bounds;
    } cases[] = {
        {100000, 100000, screen, true, Bounds{188, 147, 1280, 1024}},
        {2147483647, 2147483647, screen, true, Bounds{188, 147, 1280, 1024}},
        {32768, 300, screen, true, Bounds{188, 147, 1280, 300}},
        {1280, 1024, belowAPanel, true, Bounds{188, 147, 1280, 994}},
        {-1, -1, screen, true, Bounds{188, 147, 0, 0}},
        {-1, 400, screen, true, Bounds{188, 147, 0, 400}},
        {640, -2147483647 - 1, screen, true, Bounds{188, 147, 640, 0}},
        {2, 2, small, false, Bounds{0, 0, 700, 500}},
        {2, 2, ui::ScreenArea{100, 50, 1000, 700}, false, Bounds{140, 80, 800, 600}},
        {2, 2, ui::ScreenArea{200, 100, 850, 620}, false, Bounds{200, 100, 800, 600}},
        {2, 2, ui::ScreenArea{0, 0, 900, 640}, false, Bounds{100, 40, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " in " << c.workArea.width << "x" << c.workArea.height
                     << "+" << c.workArea.left << "+" << c.workArea.top);
        FakeMainWindowView window;
        window.screenWidth = 1280;
        window.workArea = c.workArea;
        ApplyWindowSize(c.width, c.height, window);
        EXPECT_FALSE(window.maximized);
        EXPECT_EQ(window.centred, c.centred);
        EXPECT_EQ(window.bounds, c.bounds);
    }
}

// Width 1 maximises even when the work area is smaller than any window, and no bounds are set.
TEST(ApplyWindowSize, MaximisesWhateverTheWorkArea) {
    FakeMainWindowView window;
    window.workArea = {0, 0, 300, 200};
    ApplyWindowSize(1, 100000, window);
    EXPECT_TRUE(window.maximized);
    EXPECT_EQ(window.bounds, FakeMainWindowView::Bounds{});
}

// Tests change the current directory; cwd_ is declared first, so it is destroyed last, after both
// temporary folders. temp_ takes the built-in logo and book_ stands for the book's own folder.
class ShowLogoTest : public ::testing::Test {
protected:
    CurrentDirectoryGuard cwd_;
    TempFolder temp_;
    TempFolder book_;
    FakeMainWindowView window_;
};

// A readable picture at the configured name in the current directory is passed on as the bare
// relative name, and nothing is copied into temp_.
TEST_F(ShowLogoTest, ABookLogoInTheCurrentDirectoryIsShownByItsBareName) {
    book_.Write("brand.gif", testing::TestPicture("anim.gif"));
    std::filesystem::current_path(book_.path());
    ShowLogo("brand.gif", temp_.path(), window_);
    EXPECT_EQ(window_.logoPaths, std::vector<std::string>{"brand.gif"});
    EXPECT_FALSE(std::filesystem::exists(temp_ / "brand.gif"));
}

// The built-in GIF is written whatever the name's extension, replacing the "old bytes" already
// there, and the fake receives its full path in temp_.
TEST_F(ShowLogoTest, WithoutABookLogoTheBuiltInPictureIsWrittenUnderTheConfiguredName) {
    std::filesystem::current_path(book_.path());
    temp_.Write("rhcorner.gif", "old bytes");
    for (const char* name : {"rhcorner.gif", "logo.png"}) {
        SCOPED_TRACE(name);
        ShowLogo(name, temp_.path(), window_);
        EXPECT_EQ(window_.logoPaths.back(), temp_ / name);
        const auto logo = BuiltinLogoGif();
        EXPECT_EQ(testing::ReadFile(temp_ / name), std::string(logo.begin(), logo.end()));
    }
}

// A directory at the logo's name does not count, so the built-in picture is written and shown
// instead.
TEST_F(ShowLogoTest, AFolderOfTheLogoNameIsNotALogo) {
    std::filesystem::create_directory(book_ / "rhcorner.gif");
    std::filesystem::current_path(book_.path());
    ShowLogo("rhcorner.gif", temp_.path(), window_);
    EXPECT_EQ(window_.logoPaths.back(), temp_ / "rhcorner.gif");
}

// A logo is decoded only when its header promises no more than its place could ever need; any
// other file leaves the logo view empty, as a file that is no picture does.
TEST_F(ShowLogoTest, OnlyPicturesWithinBoundsReachTheLogoView) {
    std::string manyFrames = testing::TestPicture("anim.gif");
    testing::PutLittle(manyFrames, 6, 4096, 2); // a 4096 x 3 screen, its two frames counting as 2 x 4096 x 3
    std::string tooManyFrames = manyFrames;
    // 2 x 4096 x 2049 = 16785408 against 4096 x 4096 = 16777216: over by 8192, one row across both
    // frames.
    testing::PutLittle(tooManyFrames, 8, 2049, 2); // 2 x 4096 x 2049: more than one picture of 4096 x 4096
    struct Case {
        const char* name;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"a small png", testing::TestPicture("red.png"), true},
        {"a small jpeg", testing::TestPicture("blue.jpg"), true},
        {"a small bitmap", testing::TestPicture("green.bmp"), true},
        {"a png of the largest size", testing::PngOfSize(4096, 4096), true},
        {"an animation within bounds", manyFrames, true},
        {"a png one pixel too wide", testing::PngOfSize(4097, 1), false},
        {"a png of 20000 x 20000", testing::PngOfSize(20000, 20000), false},
        {"a run-length bitmap of 20000 x 20000", testing::RleBitmap(20000, 20000), false},
        {"an animation of too many pixels", tooManyFrames, false},
        {"a picture of no size", testing::PngOfSize(0, 10), false},
        {"a format the viewer does not read", testing::TestPicture("red.tiff"), false},
        {"no picture at all", "GIF89a", false},
    };
    // The directory changes once; each case overwrites logo.pic and clears the recorded paths, so
    // a row sees only its own call.
    std::filesystem::current_path(book_.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        book_.Write("logo.pic", c.bytes);
        window_.logoPaths.clear();
        ShowLogo("logo.pic", temp_.path(), window_);
        EXPECT_EQ(window_.logoPaths,
                  c.shown ? std::vector<std::string>{"logo.pic"} : std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(temp_ / "logo.pic"))
            << "the book's file is the logo, shown or not";
    }
}

TEST_F(ShowLogoTest, AnUnwritableFolderRaisesAnErrorAndShowsNothing) {
    // A missing folder fails for every user, root included.
    std::filesystem::current_path(book_.path());
    // The trailing slash names a folder that does not exist; the IoError stops ShowLogo before any
    // path reaches the fake.
    EXPECT_THROW(ShowLogo("rhcorner.gif", temp_ / "no-such-folder/", window_), support::IoError);
    EXPECT_TRUE(window_.logoPaths.empty());
}

} // namespace
} // namespace vellumark::app
