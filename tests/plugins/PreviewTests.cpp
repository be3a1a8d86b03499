/*
 * Checks the preview and thumbnail generators on packages made in memory, and pictureSize on the
 * bytes of several formats. A test writes a package to a temporary folder, passes its path to
 * GeneratePreviewForURL or GenerateThumbnailForURL and reads pixels of the bitmap that comes back.
 * The pictures are single flat colours, so one pixel tells which entry was chosen and where the
 * picture ends and the fill begins. Failures are told apart by what reaches the log.
 */
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "plugins/PackageBuilder.h"
#include "plugins/PictureSize.h"
#include "plugins/QuickLookGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace plugintests;
using platform::BitmapImageRep;
using platform::Color;
using platform::Image;

namespace {

const Color kRed = Color::rgb(1, 0, 0), kBlue = Color::rgb(0, 0, 1);

std::string picture(int width, int height, const Color& color, Image::FileType type) {
    auto bitmap = BitmapImageRep::make(width, height);
    auto graphics = platform::Graphics::withBitmap(bitmap);
    graphics->setFillColor(color);
    graphics->fillRect({0, 0, double(width), double(height)});
    return Image::encode(*bitmap, type).string();
}

std::string jpeg(int width, int height, const Color& color) {
    return picture(width, height, color, Image::FileType::JPEG);
}

std::string png(int width, int height, const Color& color) {
    return picture(width, height, color, Image::FileType::PNG);
}

// The pixel's colour as 8-bit RGBA, compared with a tolerance for JPEG.
void expectPixel(const BitmapImageRep& bitmap, int x, int y, const Color& expected, int tolerance = 6) {
    Color actual = bitmap.colorAtPixel(x, y);
    auto byte = [](double v) { return int(v * 255 + 0.5); };
    EXPECT_NEAR(byte(actual.redComponent()), byte(expected.redComponent()), tolerance) << x << "," << y;
    EXPECT_NEAR(byte(actual.greenComponent()), byte(expected.greenComponent()), tolerance) << x << "," << y;
    EXPECT_NEAR(byte(actual.blueComponent()), byte(expected.blueComponent()), tolerance) << x << "," << y;
    EXPECT_NEAR(byte(actual.alphaComponent()), byte(expected.alphaComponent()), tolerance) << x << "," << y;
}

// The background expected around a thumbnail's picture. The rounding in expectPixel makes it 252,
// 252, 255, and the tests allow 1 either way, as the drawn bytes may be 253.
const Color kFill = Color::rgb(0.99, 0.99, 1.0);

// The signature and header chunk of a PNG, without any picture data.
std::string pngHeader(uint32_t width, uint32_t height) {
    // The length is passed because the literal holds zero bytes, which would end it early. The 16
    // bytes are the 8 of the signature, the chunk length 13 and the name IHDR.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // High byte first, as PNG stores numbers: 70000 is 0x11170 and goes out as 00 01 11 70.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((value >> shift) & 0xFF);
    // Five bytes of picture format complete the 13 of the chunk (4 + 4 + 5), and four zeros fill
    // the place of its CRC.
    return header + std::string("\x08\x02\0\0\0\0\0\0\0", 9);
}

// A fixture that cannot be opened comes back as an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(testsupport::fixturePath(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(Preview, PreviewTakesTheJPEGAndThumbnailThePNG) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("doc.zvd"), package({{"contents.xml", "<document/>"},
                                               {"preview.jpg", jpeg(400, 300, kRed)},
                                               {"preview.png", png(400, 300, kBlue)}}));
    auto preview = GeneratePreviewForURL(folder.file("doc.zvd"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pixelsWide(), 400);
    EXPECT_EQ(preview->pixelsHigh(), 300);
    expectPixel(*preview, 200, 150, kRed);
    expectPixel(*preview, 0, 0, kRed);

    // 400 by 300 into 128 by 128 draws 256 by 256: the picture is 256 by 192 with 32 rows of fill above
    // and below.
    auto thumbnail = GenerateThumbnailForURL(folder.file("doc.zvd"), {128, 128});
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelsWide(), 256);
    EXPECT_EQ(thumbnail->pixelsHigh(), 256);
    for (int y : {0, 31, 224, 255})
        expectPixel(*thumbnail, 128, y, kFill, 1);
    // Rows 32 and 223, the picture's first and last, are left out, as scaling may blend them with
    // the fill.
    for (int y : {33, 128, 222})
        for (int x : {0, 128, 255})
            expectPixel(*thumbnail, x, y, kBlue, 1);
}

TEST(Preview, PicturesAreFoundByFileNameInOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        Color previewColor, thumbnailColor;
    };
    // The bare name stands last in its package, so a choice by archive order would give red. The
    // first case has the name in other letter case and inside a folder.
    const std::vector<Case> cases = {
        {"in a folder of the package", {{"Resources/Preview.JPG", jpeg(40, 30, kRed)}}, kRed, kRed},
        {"a bare \"preview\" comes first",
         {{"preview.png", png(40, 30, kRed)}, {"preview.jpg", jpeg(40, 30, kRed)}, {"preview", png(40, 30, kBlue)}},
         kBlue,
         kBlue},
        {"only a PNG serves the preview too", {{"preview.png", png(40, 30, kBlue)}}, kBlue, kBlue},
    };
    testsupport::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(folder.file("doc.zvd"), package(c.files));
        auto preview = GeneratePreviewForURL(folder.file("doc.zvd"));
        auto thumbnail = GenerateThumbnailForURL(folder.file("doc.zvd"), {16, 16});
        // Ends the whole test on a missing bitmap, since the checks below dereference both.
        ASSERT_TRUE(preview && thumbnail);
        expectPixel(*preview, 20, 15, c.previewColor);
        // A 16 by 16 request draws 32 by 32, where the 40 by 30 picture takes 24 rows from row 4,
        // so the centre lies inside it.
        expectPixel(*thumbnail, 16, 16, c.thumbnailColor);
    }
}

// The landscape case turned on its side: 256 * 300 / 400 is 192 columns, which leaves 32 columns
// of fill left and right and none above or below.
TEST(Preview, PortraitPictureFillsTheHeight) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("doc.zvd"), package({{"preview.png", png(300, 400, kBlue)}}));
    auto thumbnail = GenerateThumbnailForURL(folder.file("doc.zvd"), {128, 128});
    ASSERT_TRUE(thumbnail);
    for (int x : {0, 31, 224, 255})
        expectPixel(*thumbnail, x, 128, kFill, 1);
    for (int x : {33, 222})
        for (int y : {0, 255})
            expectPixel(*thumbnail, x, y, kBlue, 1);

    auto scaled = CreateScaleImageProportionalToSize(
        *Image::withData(platform::Data(png(300, 400, kBlue)))->representations().front(), 64, 64);
    ASSERT_TRUE(scaled);
    // The picture scales to 48 of 64 columns, and the margin beside it stays clear here, where the
    // thumbnail has its fill.
    expectPixel(*scaled, 2, 32, Color::clearColor(), 0);
    expectPixel(*scaled, 32, 32, kBlue, 1);
}

TEST(Preview, PictureSizeFromHeaders) {
    using Size = std::optional<std::pair<uint32_t, uint32_t>>;
    const std::string jpegBytes = jpeg(40, 30, kRed);
    // A width of 70000 does not fit in 16 bits, so that case needs the full 32-bit field to be
    // read. The broken segment declares a length of 1, less than the 2 bytes the length field
    // itself takes, so it gives no valid place to go on from.
    const std::vector<std::tuple<const char*, std::string, Size>> cases = {
        {"PNG", png(40, 30, kRed), std::pair(40u, 30u)},
        {"JPEG", jpegBytes, std::pair(40u, 30u)},
        {"GIF", fixture("tiny.gif"), std::pair(2u, 1u)},
        {"BMP", fixture("tiny.bmp"), std::pair(3u, 2u)},
        {"PNG header only", pngHeader(70000, 3), std::pair(70000u, 3u)},
        {"JPEG cut before its frame", jpegBytes.substr(0, 20), std::nullopt},
        {"JPEG with a broken segment", std::string("\xFF\xD8\xFF\xE0\0\x01xxxx", 10), std::nullopt},
        {"text", "not a picture", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& [what, bytes, expected] : cases)
        EXPECT_EQ(pictureSize(platform::Data(bytes)), expected) << what;
}

TEST(Preview, NoUsablePictureGivesNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* previewLog;
        const char* thumbnailLog;
    };
    // The cases stop at different stages. The 20000 by 20000 picture is a header with no data, so
    // its refusal has to come from the declared size. In the last case the package itself
    // overstates: a 4 by 4 PNG is declared to inflate to 0x7FFFFFFF bytes.
    const std::vector<Case> cases = {
        {"no picture", package({{"contents.xml", "<document/>"}}), "PlexmoraQL: preview image not created for",
         "PlexmoraQL: thumbnail image not created for"},
        {"not a package", "plain text", "PlexmoraQL: preview image not created for",
         "PlexmoraQL: thumbnail image not created for"},
        {"not a picture", package({{"preview.jpg", "garbage"}, {"preview.png", "garbage"}}),
         "preview imageSource not created", "thumbnail imageSource not created"},
        {"a few bytes declaring a huge picture", package({{"preview.png", pngHeader(20000, 20000)}}),
         "picture of 20000 by 20000 pixels refused", "picture of 20000 by 20000 pixels refused"},
        {"huge declared size",
         rawZip({{.name = "preview.png", .contents = png(4, 4, kRed), .declaredSize = 0x7FFFFFFF}}), "refused",
         "refused"},
    };
    testsupport::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(folder.file("doc.zvd"), c.bytes);
        // Made anew for each case, so a message from an earlier one cannot satisfy the checks.
        testsupport::LogCapture log;
        EXPECT_FALSE(GeneratePreviewForURL(folder.file("doc.zvd")));
        EXPECT_TRUE(log.contains(c.previewLog));
        EXPECT_FALSE(GenerateThumbnailForURL(folder.file("doc.zvd"), {64, 64}));
        EXPECT_TRUE(log.contains(c.thumbnailLog));
    }
}
