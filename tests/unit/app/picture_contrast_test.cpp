#include "app/picture_contrast.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

TEST(PictureContrastTest, LuminanceRunsFromBlackToWhite) {
    EXPECT_DOUBLE_EQ(Luminance({0, 0, 0}), 0.0);
    EXPECT_NEAR(Luminance({255, 255, 255}), 1.0, 1e-9);
    EXPECT_GT(Luminance({0, 255, 0}), Luminance({255, 0, 0})); // green looks lighter than red
    EXPECT_GT(Luminance({255, 0, 0}), Luminance({0, 0, 255}));
}

TEST(PictureContrastTest, OnlyDarkPicturesOnADarkToolbarAreLightened) {
    struct Case {
        const char* what;
        Rgb background;
        double picture;
        bool lighten;
    };
    const Case cases[] = {
        {"grey glyphs on a light toolbar", {246, 245, 244}, 0.3, false},
        {"grey glyphs on a dark toolbar", {53, 53, 53}, 0.3, true},
        {"black glyphs on a dark toolbar", {53, 53, 53}, 0.0, true},
        {"light glyphs on a dark toolbar", {53, 53, 53}, 0.8, false},
        {"a book's light pictures on a dark toolbar", {30, 30, 30}, 0.6, false},
        {"mid-grey glyphs on a dark toolbar", {51, 51, 51}, 0.5, true},
        {"a mid-grey toolbar counts as light", {140, 140, 140}, 0.2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NeedsLighterPicture(c.background, c.picture), c.lighten);
    }
}

TEST(PictureContrastTest, LighteningTurnsDarkShadesLightAndKeepsTheHue) {
    struct Case {
        Rgb before, after;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}},       {{80, 80, 80}, {219, 219, 219}}, // the glyphs' dark grey
        {{128, 128, 128}, {197, 197, 197}}, // and their mid grey, now lighter than the dark grey was
        {{0, 0, 128}, {162, 162, 255}},     // dark blue becomes light blue
        {{20, 60, 100}, {188, 228, 255}},   // every component moves alike (up to the top)
        {{255, 255, 255}, {140, 140, 140}}, // white stays above the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.before.r) << "," << int(c.before.g) << "," << int(c.before.b));
        const Rgb lighter = LightenedForDarkBackground(c.before);
        EXPECT_EQ(lighter, c.after);
        EXPECT_GT(Luminance(lighter), 0.5);
    }
}

} // namespace
} // namespace vellumark::app
