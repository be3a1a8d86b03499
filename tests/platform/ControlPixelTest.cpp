#include "ControlGallery.h"
#include "UITestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

TEST(ControlPixelTest, GalleryOfEveryControlStateMatchesTheReference) {
    auto window = uitest::makeControlGallery();
    window->display();
    const auto& painted = *window->backingBitmap();
    EXPECT_LT(uitest::differenceFromReference(painted, "ui/controls.png"), 0.002);

    // A few chosen points, so a wrong reference cannot pass unnoticed.
    auto near = uitest::nearColor;
    EXPECT_TRUE(near(painted.colorAtPixel(30, 211), Color::rgb(0.9, 0.2, 0.1)));     // the colour well's swatch
    EXPECT_TRUE(near(painted.colorAtPixel(232, 178), Color::rgb(0.18, 0.45, 0.85))); // the progress bar's fill
    EXPECT_TRUE(near(painted.colorAtPixel(400, 178), Color::gray(0.88)));            // and its empty part
    EXPECT_TRUE(near(painted.colorAtPixel(5, 5), window->backgroundColor()));
}

} // namespace
