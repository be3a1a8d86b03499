#include "ControlGallery.h"
#include "UITestSupport.h"
#include "support/TestSupport.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"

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

// A button with a title and a picture: by default the title shows; image-only shows the picture alone, centred, with
// no ink of the title beside it; without a picture an image-only button still shows its title.
TEST(ControlPixelTest, AnImageOnlyButtonDrawsItsPictureWithoutItsTitle) {
    const Color red = Color::rgb(0.9, 0.1, 0.1);
    const Image picture = Image::withSize({12, 12}, false, [&](const Rect& rect) {
        red.setFill();
        BezierPath::fillRect(rect);
    });
    struct Case {
        const char* what;
        CellImagePosition position;
        bool withPicture;
        bool pictureShown;
        bool titleShown;
    };
    const Case cases[] = {
        {"default, with a picture", CellImagePosition::InPlaceOfEmptyTitle, true, false, true},
        {"image only", CellImagePosition::ImageOnly, true, true, false},
        {"image only without a picture", CellImagePosition::ImageOnly, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_shared<Window>(Rect{0, 0, 120, 40}, Window::Titled);
        auto content = std::make_shared<View>();
        content->setFlipped(true);
        window->setContentView(content);
        auto button = Button::buttonWithTitle("Wide title");
        button->setFrame({10, 8, 100, 24});
        button->buttonCell().setBordered(false);
        button->buttonCell().setImagePosition(c.position);
        if (c.withPicture)
            button->setImage(picture);
        content->addSubview(button);
        window->display();
        const auto& painted = *window->backingBitmap();
        EXPECT_EQ(uitest::nearColor(painted.colorAtPixel(60, 20), red), c.pictureShown);
        // Ink of the title: dark pixels beside the picture's square.
        int ink = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 12; x < 108; ++x)
                if (x < 52 || x > 68) {
                    const Color c = painted.colorAtPixel(x, y);
                    ink += c.redComponent() + c.greenComponent() + c.blueComponent() < 1.5;
                }
        EXPECT_EQ(ink > 0, c.titleShown) << ink;
    }
}

} // namespace
