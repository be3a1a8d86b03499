#include "platform/ui/ImageEditPanel.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// A picture of one pixel per colour, side by side.
Image pictureOf(const std::vector<Color>& colors) {
    auto bitmap = BitmapImageRep::make(int(colors.size()), 1);
    for (size_t x = 0; x < colors.size(); ++x)
        bitmap->setColorAtPixel(int(x), 0, colors[x]);
    Image image(Size(double(colors.size()), 1));
    image.addRepresentation(bitmap);
    return image;
}

Color pixel(const Image& image, int x) {
    return image.representations().front()->colorAtPixel(x, 0);
}

void expectColor(const Color& actual, const Color& expected, const std::string& what) {
    // 8-bit channels, premultiplied: a step or two of rounding.
    constexpr double tolerance = 2.5 / 255;
    EXPECT_NEAR(actual.redComponent(), expected.redComponent(), tolerance) << what;
    EXPECT_NEAR(actual.greenComponent(), expected.greenComponent(), tolerance) << what;
    EXPECT_NEAR(actual.blueComponent(), expected.blueComponent(), tolerance) << what;
    EXPECT_NEAR(actual.alphaComponent(), expected.alphaComponent(), tolerance) << what;
}

TEST(ImageEditPanelTest, AdjustmentsChangeEachPixel) {
    using A = ImageEditPanel::Adjustments;
    const Color source = Color::rgb(0.2, 0.4, 0.6);
    const double luma = 0.2126 * 0.2 + 0.7152 * 0.4 + 0.0722 * 0.6;
    const struct {
        const char* name;
        A adjustments;
        Color expected;
    } cases[] = {
        {"none", A{}, source},
        {"one stop more", A{1, 0, 1, 1}, Color::rgb(0.4, 0.8, 1)},
        {"one stop less", A{-1, 0, 1, 1}, Color::rgb(0.1, 0.2, 0.3)},
        {"brighter", A{0, 0.1, 1, 1}, Color::rgb(0.3, 0.5, 0.7)},
        {"more contrast", A{0, 0, 2, 1}, Color::rgb(0, 0.3, 0.7)},
        {"less contrast", A{0, 0, 0.5, 1}, Color::rgb(0.35, 0.45, 0.55)},
        {"grey", A{0, 0, 1, 0}, Color::rgb(luma, luma, luma)},
        {"more saturated", A{0, 0, 1, 2}, Color::rgb(2 * 0.2 - luma, 2 * 0.4 - luma, 2 * 0.6 - luma)},
    };
    for (const auto& c : cases) {
        // The same colour half transparent keeps its transparency and takes the same change.
        auto adjusted = ImageEditPanel::adjustedImage(pictureOf({source, source.withAlpha(0.5), Color::clearColor()}),
                                                      c.adjustments);
        ASSERT_EQ(adjusted.representations().size(), 1u) << c.name;
        expectColor(pixel(adjusted, 0), c.expected, c.name);
        expectColor(pixel(adjusted, 1), c.expected.withAlpha(0.5), std::string(c.name) + ", half transparent");
        EXPECT_EQ(pixel(adjusted, 2).alphaComponent(), 0) << c.name;
    }
}

struct Picture : ImageEditPanelDataSource {
    std::optional<Image> picture;
    int given = 0;
    const std::optional<Image>& image() const override { return picture; }
    void setImage(const Image& image) override {
        picture = image;
        ++given;
    }
};

// The sliders always work from the picture read at the reload, so moving one back gives the picture back; a picture
// the data source got elsewhere meanwhile is the one adjusted from then on.
TEST(ImageEditPanelTest, TheSlidersAdjustThePictureReadAtTheReload) {
    auto& panel = ImageEditPanel::sharedImageEditPanel();
    auto picture = std::make_shared<Picture>();
    picture->picture = pictureOf({Color::rgb(0.5, 0.5, 0.5)});
    panel.setDataSource(picture);
    panel.reloadData();
    auto move = [&](ImageEditPanel::Adjustment adjustment, double value) {
        panel.slider(adjustment).setDoubleValue(value);
        panel.slider(adjustment).sendAction();
    };
    move(ImageEditPanel::Brightness, 0.2);
    expectColor(pixel(*picture->picture, 0), Color::rgb(0.7, 0.7, 0.7), "brighter");
    move(ImageEditPanel::Brightness, 0.4);
    expectColor(pixel(*picture->picture, 0), Color::rgb(0.9, 0.9, 0.9), "brighter still, from the original");
    move(ImageEditPanel::Brightness, 0);
    expectColor(pixel(*picture->picture, 0), Color::rgb(0.5, 0.5, 0.5), "back");
    // Another picture in the view: the next change adjusts it, and Reset leaves it as it is then.
    picture->picture = pictureOf({Color::rgb(0.2, 0.2, 0.2)});
    move(ImageEditPanel::Brightness, 0.1);
    expectColor(pixel(*picture->picture, 0), Color::rgb(0.3, 0.3, 0.3), "the new picture, brighter");
    panel.reset();
    expectColor(pixel(*picture->picture, 0), Color::rgb(0.2, 0.2, 0.2), "reset to the new picture");
    EXPECT_EQ(panel.slider(ImageEditPanel::Brightness).doubleValue(), 0);
    // Without a data source the sliders change nothing.
    const int given = picture->given;
    panel.setDataSource({});
    move(ImageEditPanel::Saturation, 0);
    EXPECT_EQ(picture->given, given);
}

} // namespace
