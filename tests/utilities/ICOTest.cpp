#include "utilities/ICO.h"
#include "utilities/ConvenientSaving.h"

#include "platform/graphics/Graphics.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {
uint32_t u32(const Data& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

uint16_t u16(const Data& d, size_t at) {
    return uint16_t(d[at] | d[at + 1] << 8);
}

// A square bitmap in one colour with a green top-left pixel.
std::shared_ptr<BitmapImageRep> square(int size, const Color& color) {
    auto rep = BitmapImageRep::make(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rep->setColorAtPixel(x, y, color);
    rep->setColorAtPixel(0, 0, Color::rgb(0, 1, 0));
    return rep;
}

Image iconImage() {
    Image image({32, 32});
    image.addRepresentation(square(16, Color::rgb(1, 0, 0)));
    image.addRepresentation(square(32, Color::rgb(0, 0, 1)));
    image.addRepresentation(square(256, Color::rgb(1, 1, 0, 0.5)));
    return image;
}
} // namespace

TEST(ICO, HeaderAndDirectory) {
    Data ico = ICORepresentation(iconImage());
    EXPECT_EQ(u16(ico, 0), 0);
    EXPECT_EQ(u16(ico, 2), 1);
    ASSERT_EQ(u16(ico, 4), 3);
    struct Entry {
        int width;
        uint32_t bytes;
    } entries[] = {{256, 40 + 256 * 256 * 4 + 256 * 32}, {32, 4264}, {16, 40 + 1024 + 64}};
    uint32_t offset = 54;
    for (int i = 0; i < 3; ++i) {
        size_t e = 6 + 16 * size_t(i);
        EXPECT_EQ(ico[e], entries[i].width == 256 ? 0 : entries[i].width);
        EXPECT_EQ(ico[e + 1], entries[i].width == 256 ? 0 : entries[i].width);
        EXPECT_EQ(u16(ico, e + 4), 1);
        EXPECT_EQ(u16(ico, e + 6), 32);
        EXPECT_EQ(u32(ico, e + 8), entries[i].bytes);
        EXPECT_EQ(u32(ico, e + 12), offset);
        // The bitmap header: height counts the colour bitmap and the mask.
        EXPECT_EQ(u32(ico, offset), 40u);
        EXPECT_EQ(u32(ico, offset + 4), uint32_t(entries[i].width));
        EXPECT_EQ(u32(ico, offset + 8), uint32_t(2 * entries[i].width));
        offset += entries[i].bytes;
    }
    EXPECT_EQ(ico.length(), offset);

    // The 32 x 32 image: the source's top-left pixel is the first pixel of the last row, as B, G, R, A.
    size_t pixels32 = u32(ico, 6 + 16 + 12) + 40;
    size_t lastRow = pixels32 + 31 * 32 * 4;
    EXPECT_EQ(ico[lastRow], 0);
    EXPECT_EQ(ico[lastRow + 1], 255);
    EXPECT_EQ(ico[lastRow + 2], 0);
    EXPECT_EQ(ico[lastRow + 3], 255);
    EXPECT_EQ(ico[pixels32], 255); // blue
    EXPECT_EQ(ico[pixels32 + 2], 0);
    // The mask is all zero.
    for (size_t i = pixels32 + 4096; i < pixels32 + 4096 + 128; ++i)
        ASSERT_EQ(ico[i], 0);

    Image only100({100, 100});
    only100.addRepresentation(BitmapImageRep::make(100, 100));
    Data empty = ICORepresentation(only100);
    ASSERT_EQ(empty.length(), 6u);
    EXPECT_EQ(u16(empty, 4), 0);
}

TEST(ICO, ReadBackWithEverySize) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("icon.ico");
    ASSERT_TRUE(ICORepresentation(iconImage()).writeToFile(path));
    Error error;
    auto decoded = Image::withContentsOfFile(path, &error);
    ASSERT_TRUE(decoded) << error.localizedDescription();
    ASSERT_EQ(decoded->representations().size(), 3u);
    struct Expected {
        int size;
        Color color;
    } expected[] = {{256, Color::rgb(1, 1, 0, 0.5)}, {32, Color::rgb(0, 0, 1)}, {16, Color::rgb(1, 0, 0)}};
    for (int i = 0; i < 3; ++i) {
        const auto& rep = *decoded->representations()[size_t(i)];
        EXPECT_EQ(rep.pixelsWide(), expected[i].size);
        EXPECT_EQ(rep.pixelsHigh(), expected[i].size);
        Color c = rep.colorAtPixel(5, 5);
        EXPECT_NEAR(c.redComponent(), expected[i].color.redComponent(), 0.02) << i;
        EXPECT_NEAR(c.blueComponent(), expected[i].color.blueComponent(), 0.02) << i;
        EXPECT_NEAR(c.alphaComponent(), expected[i].color.alphaComponent(), 0.02) << i;
        EXPECT_GT(rep.colorAtPixel(0, 0).greenComponent(), 0.9) << i; // top-left stays top-left
    }
    // Written again, the decoded icon gives the same sizes.
    EXPECT_EQ(ICORepresentation(*decoded).length(), ICORepresentation(iconImage()).length());
}

TEST(ICO, FixedSizeBitmaps) {
    Image image = iconImage();
    EXPECT_EQ(imageRepresentationForSize(image, {48, 48}), nullptr);
    auto exact = imageRepresentationForSize(image, {32, 32});
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->pixelValue(10, 10), 0xff0000ffu);

    // Forced: the whole image drawn unscaled at the origin, so a smaller image leaves space.
    Image small = Image::withSize({10, 10}, false, [](const Rect& r) {
        Color::rgb(1, 0, 0).set();
        BezierPath::fillRect(r);
    });
    auto forced = imageRepresentationForSizeForce(small, {20, 20}, true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->pixelsWide(), 20);
    EXPECT_EQ(forced->pixelValue(5, 15), 0xffff0000u); // bottom-left area
    EXPECT_EQ(forced->pixelValue(15, 5), 0u);
    EXPECT_EQ(imageRepresentationForSizeForce(small, {20, 20}, false), nullptr);
}

TEST(ConvenientSaving, SavesDecodableFiles) {
    testsupport::TemporaryFolder folder;
    Image image = iconImage();
    Error error;
    ASSERT_TRUE(saveAsPNGToFileError(image, folder.file("a.png"), &error));
    ASSERT_TRUE(saveAsJPGToFileError(image, folder.file("a.jpg"), &error));
    ASSERT_TRUE(saveAsTIFFToFileError(image, folder.file("a.tiff"), &error));
    for (const char* name : {"a.png", "a.jpg", "a.tiff"}) {
        auto back = Image::withContentsOfFile(folder.file(name));
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(back->representations()[0]->pixelsWide(), 256) << name;
    }
    EXPECT_FALSE(saveAsPNGToFileError(Image(), folder.file("b.png"), &error));
    EXPECT_FALSE(error.description.empty());
    EXPECT_TRUE(PNGRepresentation(Image()).empty());
    EXPECT_FALSE(saveAsPNGToFileError(image, folder.file("missing/b.png"), &error));
    // Saving over a file reached through a link replaces the file, keeps the link and the file's permissions.
    const std::string target = folder.file("target.png");
    ASSERT_TRUE(Data(std::string_view("earlier")).writeToFile(target));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(target.c_str(), folder.file("link.png").c_str()), 0);
    ASSERT_TRUE(saveAsPNGToFileError(image, folder.file("link.png"), &error));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.file("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(Image::withContentsOfFile(target));
    EXPECT_FALSE(posterImageFromMovieError(folder.file("a.png")));
}

// Saves that cannot succeed say why and leave the process running: a full device, a missing folder, and a picture
// the JPEG and TIFF encoders cannot take, which leaves the file in place untouched.
TEST(ConvenientSaving, FailedSavesReturnErrors) {
    testsupport::TemporaryFolder folder;
    using Save = bool (*)(const Image&, const std::string&, Error*);
    const struct {
        const char* kind;
        Save save;
    } savers[] = {{"PNG", saveAsPNGToFileError}, {"JPEG", saveAsJPGToFileError}, {"TIFF", saveAsTIFFToFileError}};
    Image image = iconImage();
    for (const auto& saver : savers) {
        for (const std::string& path : {std::string("/dev/full"), folder.file("missing/b")}) {
            Error error;
            EXPECT_FALSE(saver.save(image, path, &error)) << saver.kind << " " << path;
            EXPECT_FALSE(error.localizedDescription().empty()) << saver.kind << " " << path;
        }
    }
    // A bitmap too large to hold pixels: no file is written over the one there.
    Image wide({double(BitmapImageRep::MaximumSide + 1), 1});
    wide.addRepresentation(BitmapImageRep::make(BitmapImageRep::MaximumSide + 1, 1));
    const std::string kept = folder.file("kept");
    ASSERT_TRUE(Data(std::string_view("earlier")).writeToFile(kept));
    for (const auto& saver : savers) {
        if (saver.save == saveAsPNGToFileError)
            continue;
        Error error;
        EXPECT_FALSE(saver.save(wide, kept, &error)) << saver.kind;
        EXPECT_EQ(error.domain, GraphicsErrorDomain) << saver.kind;
        EXPECT_FALSE(error.failureReason.empty()) << saver.kind;
        EXPECT_EQ(Data::contentsOfFile(kept).string(), "earlier") << saver.kind;
    }
}

// A movie written by GStreamer's own tools: its poster frame has the movie's pixel size and colour. Files that
// are no movie give none.
TEST(ConvenientSaving, PosterFrameOfAMovie) {
    testsupport::TemporaryFolder folder;
    const std::string movie = folder.file("red.ogv");
    const std::string command = "gst-launch-1.0 -q videotestsrc num-buffers=6 pattern=red ! "
                                "video/x-raw,width=64,height=48,framerate=30/1 ! theoraenc ! oggmux ! filesink "
                                "location=" +
                                testsupport::shellQuoted(movie) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "gst-launch-1.0 with theoraenc is not available";
    auto poster = posterImageFromMovieError(movie);
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->size().width, 64);
    EXPECT_EQ(poster->size().height, 48);
    ASSERT_EQ(poster->representations().size(), 1u);
    auto color = poster->representations()[0]->colorAtPixel(32, 24);
    EXPECT_GT(color.redComponent(), 0.8);
    EXPECT_LT(color.greenComponent(), 0.2);
    EXPECT_GT(color.alphaComponent(), 0.99);

    ASSERT_TRUE(platform::Data::fromString("not a movie").writeToFile(folder.file("text.ogv"), false, nullptr));
    EXPECT_FALSE(posterImageFromMovieError(folder.file("text.ogv")));
    EXPECT_FALSE(posterImageFromMovieError(folder.file("missing.ogv")));
}
