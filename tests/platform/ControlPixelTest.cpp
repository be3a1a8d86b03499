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
    std::string path = testsupport::fixturePath("ui/controls.png");
    // PLEXMORA_UPDATE_REFERENCE=1 rewrites the reference after a deliberate change of the look.
    if (std::getenv("PLEXMORA_UPDATE_REFERENCE")) {
        ASSERT_TRUE(Image::encode(painted, Image::FileType::PNG).writeToFile(path));
    }
    auto reference = Image::withContentsOfFile(path);
    ASSERT_TRUE(reference) << path;
    auto rep = reference->bestRepresentationForScale(1);
    ASSERT_TRUE(rep);
    EXPECT_LT(uitest::differingFraction(painted, *rep), 0.002);

    // A few chosen points, so a wrong reference cannot pass unnoticed.
    auto near = [](Color c, Color expected) {
        return std::abs(c.redComponent() - expected.redComponent()) < 0.02 &&
               std::abs(c.greenComponent() - expected.greenComponent()) < 0.02 &&
               std::abs(c.blueComponent() - expected.blueComponent()) < 0.02;
    };
    EXPECT_TRUE(near(painted.colorAtPixel(30, 211), Color::rgb(0.9, 0.2, 0.1)));     // the colour well's swatch
    EXPECT_TRUE(near(painted.colorAtPixel(232, 178), Color::rgb(0.18, 0.45, 0.85))); // the progress bar's fill
    EXPECT_TRUE(near(painted.colorAtPixel(400, 178), Color::gray(0.88)));            // and its empty part
    EXPECT_TRUE(near(painted.colorAtPixel(5, 5), window->backgroundColor()));
}

} // namespace
