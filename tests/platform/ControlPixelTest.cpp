#include "ControlGallery.h"
#include "UITestSupport.h"
#include "support/TestSupport.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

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

using systemColor::contrast;
using systemColor::luminance;

// Every control of the gallery, and the faces it does not show (a button showing its state by a coloured or a grey
// face, a pressed borderless button, a disabled slider, the drawn toolbar), follows the dark look: no control's box
// is mostly light, and the labels stand out from their faces by a contrast of 4.5 at least. The light look is the
// reference picture above.
TEST(ControlPixelTest, ControlsFollowTheDarkLook) {
    uitest::LookScope darkLook(true);
    auto gallery = uitest::makeControlGallery();
    // The faces the gallery lacks, in a window of their own.
    auto extras = std::make_shared<Window>(Rect{100, 100, 460, 120}, Window::Titled);
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    extras->setContentView(content);
    auto place = [&](std::shared_ptr<View> view, Rect frame) {
        view->setFrame(frame);
        content->addSubview(view);
    };
    for (auto [x, mask] : {std::pair{10.0, ChangeBackgroundCellMask}, {110.0, ChangeGrayCellMask}}) {
        auto button = Button::buttonWithTitle(mask == ChangeGrayCellMask ? "Grey" : "Coloured");
        button->setButtonType(ButtonType::PushOnPushOff);
        button->buttonCell().setShowsStateBy(mask);
        button->setState(ControlStateValue::On);
        place(button, {x, 10, 90, 24});
    }
    auto borderless = Button::buttonWithTitle("Flat");
    borderless->buttonCell().setBordered(false);
    borderless->highlight(true);
    place(borderless, {210, 10, 90, 24});
    auto emptySlider = std::make_shared<Slider>();
    emptySlider->setDoubleValue(0);
    place(emptySlider, {310, 10, 140, 24});
    auto dimSlider = std::make_shared<Slider>();
    dimSlider->setDoubleValue(1);
    dimSlider->setEnabled(false);
    place(dimSlider, {310, 44, 140, 24});
    place(std::make_shared<Toolbar>("dark"), {0, 78, 460, 38});

    struct Case {
        Window* window;
        const char* what;
        Rect box;
        bool text;
    };
    const Case cases[] = {
        {gallery.get(), "push button", {12, 12, 86, 20}, true},
        {gallery.get(), "pressed button", {112, 12, 86, 20}, true},
        {gallery.get(), "disabled button", {212, 12, 86, 20}, false},
        {gallery.get(), "toggle button", {312, 12, 86, 20}, true},
        {gallery.get(), "text field", {12, 102, 136, 18}, true},
        {gallery.get(), "pop-up button", {12, 134, 116, 20}, true},
        {gallery.get(), "segmented control", {142, 134, 146, 20}, false},
        {gallery.get(), "its unselected segment", {143, 135, 44, 18}, true},
        {gallery.get(), "stepper", {301, 131, 17, 26}, false},
        {gallery.get(), "slider", {10, 166, 200, 24}, false},
        {gallery.get(), "progress bar", {220, 168, 200, 20}, false},
        {gallery.get(), "image well", {131, 195, 38, 38}, false},
        {extras.get(), "coloured state face", {12, 12, 86, 20}, true},
        {extras.get(), "grey state face", {112, 12, 86, 20}, true},
        {extras.get(), "pressed borderless button", {210, 10, 90, 24}, true},
        {extras.get(), "slider's empty track", {330, 20, 110, 4}, false},
        {extras.get(), "disabled slider's filled track", {312, 54, 110, 4}, false},
        {extras.get(), "toolbar", {0, 78, 460, 38}, false},
    };
    gallery->display();
    extras->display();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& painted = *c.window->backingBitmap();
        // Each colour of the box by its pixel value: how often it shows.
        std::map<uint32_t, std::pair<int, Color>> counts;
        int light = 0, all = 0;
        Color brightest = Color::blackColor();
        for (int y = int(c.box.minY()); y < int(c.box.maxY()); ++y)
            for (int x = int(c.box.minX()); x < int(c.box.maxX()); ++x) {
                const Color pixel = painted.colorAtPixel(x, y);
                auto& seen = counts.try_emplace(painted.pixelValue(x, y), 0, pixel).first->second;
                ++seen.first;
                ++all;
                light += luminance(pixel) > 0.35;
                if (luminance(pixel) > luminance(brightest))
                    brightest = pixel;
            }
        EXPECT_LT(double(light) / all, 0.25) << light << " light pixels of " << all;
        const Color face = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second.first < b.second.first;
                           })->second.second;
        EXPECT_LT(luminance(face), 0.2) << "the face is light";
        if (c.text) {
            EXPECT_GE(contrast(brightest, face), 4.5);
        }
    }
}

} // namespace
