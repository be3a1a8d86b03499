#include "utilities/NSImageEx.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Screen.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// A w x h image of one colour with a differently coloured bottom row.
Image twoTone(int w, int h, const Color& body, const Color& bottom) {
    return Image::withSize({double(w), double(h)}, false, [&](const Rect& r) {
        body.set();
        BezierPath::fillRect(r);
        bottom.set();
        BezierPath::fillRect({0, 0, r.size.width, 1});
    });
}

void writeImage(const std::string& path, int size) {
    Image image = Image::withSize({double(size), double(size)}, false, [](const Rect& r) {
        Color::rgb(0, 0, 1).set();
        BezierPath::fillRect(r);
    });
    auto type = std::filesystem::path(path).extension() == ".tiff" ? Image::FileType::TIFF : Image::FileType::PNG;
    ASSERT_TRUE(image.representationUsingType(type).writeToFile(path));
}

struct ScreenScale {
    explicit ScreenScale(double scale) { Screen::setScreens({Screen({0, 0, 1920, 1080}, {0, 0, 1920, 1055}, scale)}); }
    ~ScreenScale() { Screen::setScreens({Screen::headless()}); }
};

struct ResourceFolder {
    testsupport::TemporaryFolder folder;
    std::string saved = Bundle::main().resourcePath();
    ResourceFolder() {
        std::filesystem::create_directories(folder.path() / "icons");
        Bundle::main().setResourcePath(folder.path().string());
    }
    ~ResourceFolder() { Bundle::main().setResourcePath(saved); }
    std::string file(const std::string& name) const { return (folder.path() / "icons" / name).string(); }
};
} // namespace

TEST(NSImageEx, ResizedAndFaded) {
    Image source = twoTone(10, 10, Color::rgb(1, 0, 0), Color::rgb(0, 1, 0));
    Image half = imageWithSizeFraction(source, {20, 20}, 0.5);
    EXPECT_EQ(half.size(), (Size{20, 20}));
    const auto& rep = *half.representations()[0];
    EXPECT_EQ(rep.pixelsWide(), 20);
    EXPECT_NEAR(rep.colorAtPixel(10, 5).alphaComponent(), 0.5, 0.02);
    EXPECT_GT(rep.colorAtPixel(10, 5).redComponent(), 0.95);
    EXPECT_EQ(imageWithSize(source, {5, 5}).representations()[0]->pixelsWide(), 5);
}

TEST(NSImageEx, Reflection) {
    Image source = twoTone(10, 20, Color::rgb(1, 0, 0), Color::rgb(0, 1, 0));
    Image reflection = reflectedImageAmountReflected(source, 0.5);
    const auto& rep = *reflection.representations()[0];
    // The source's bottom row is now on top, at half opacity, fading to nothing halfway down.
    Color top = rep.colorAtPixel(5, 0);
    EXPECT_GT(top.greenComponent(), 0.9);
    EXPECT_NEAR(top.alphaComponent(), 0.5, 0.04);
    EXPECT_NEAR(rep.colorAtPixel(5, 5).alphaComponent(), 0.25, 0.04);
    EXPECT_GT(rep.colorAtPixel(5, 5).redComponent(), 0.9);
    EXPECT_EQ(rep.colorAtPixel(5, 15).alphaComponent(), 0);
}

TEST(NSImageEx, NamedImagesPreferDoubleResolutionAndAreCached) {
    ResourceFolder resources;
    writeImage(resources.file("arrow.png"), 8);
    writeImage(resources.file("arrow@2x.tiff"), 16);
    writeImage(resources.file("dot.png"), 8);
    writeImage(resources.file("dot@2x.png"), 16);
    {
        ScreenScale retina(2);
        // Without extension: TIFF comes first, each with the double-resolution name first.
        auto arrow = imageNamedInDirectory("arrow", "icons");
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->representations()[0]->pixelsWide(), 16);
        auto dot = imageNamedInDirectory("dot.png", "icons");
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->representations()[0]->pixelsWide(), 16);
    }
    auto plainDot = imageNamedInDirectory("dot@2x.png", "icons"); // scale 1: the plain file
    ASSERT_TRUE(plainDot);
    EXPECT_EQ(plainDot->representations()[0]->pixelsWide(), 8);
    // The path found first is kept, even after the file is gone.
    std::filesystem::remove(resources.file("arrow@2x.tiff"));
    EXPECT_FALSE(imageNamedInDirectory("arrow", "icons"));
    EXPECT_FALSE(imageNamedInDirectory("missing", "icons"));
    EXPECT_FALSE(captureScreenImageForRect({0, 0, 10, 10}));
}
