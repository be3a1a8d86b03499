#include "platform/graphics/Image.h"

#include "platform/graphics/BitmapImageRep.h"
#include "support/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace platform;

namespace {
Image redSquareWithHole(int size) {
    return Image::withSize({double(size), double(size)}, false, [&](const Rect& r) {
        Color::rgb(1, 0, 0).set();
        BezierPath::fillRect(r);
        Graphics::current()->setCompositingOperation(CompositingOperation::Clear);
        BezierPath::fillRect({0, 0, 1, 1});
    });
}
} // namespace

TEST(Image, EncodedFormsDecodeToTheSamePixelSize) {
    Image image = Image::withSize({37, 21}, false, [](const Rect& r) {
        Color::rgb(0, 0.5, 1).set();
        BezierPath::fillRect(r);
    });
    struct Case {
        Image::FileType type;
        const char* magic;
    } cases[] = {
        {Image::FileType::PNG, "\x89PNG"}, {Image::FileType::JPEG, "\xff\xd8\xff"}, {Image::FileType::TIFF, "II*"}};
    for (const auto& c : cases) {
        Data data = image.representationUsingType(c.type);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.string().substr(0, std::string(c.magic).size()), c.magic);
        Error error;
        auto decoded = Image::withData(data, &error);
        ASSERT_TRUE(decoded) << error.localizedDescription();
        ASSERT_EQ(decoded->representations().size(), 1u);
        EXPECT_EQ(decoded->representations()[0]->pixelsWide(), 37);
        EXPECT_EQ(decoded->representations()[0]->pixelsHigh(), 21);
        EXPECT_EQ(decoded->size(), (Size{37, 21}));
        Color c0 = decoded->representations()[0]->colorAtPixel(10, 10);
        EXPECT_NEAR(c0.greenComponent(), 0.5, 0.03);
        EXPECT_NEAR(c0.blueComponent(), 1, 0.03);
    }
}

TEST(Image, AlphaSurvivesPNGAndTIFFAndBecomesWhiteInJPEG) {
    Image image = redSquareWithHole(8);
    // The cleared pixel is the bottom-left one: row 7 from the top.
    for (auto type : {Image::FileType::PNG, Image::FileType::TIFF}) {
        auto decoded = Image::withData(image.representationUsingType(type));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->representations()[0]->pixelValue(0, 7), 0u);
        EXPECT_EQ(decoded->representations()[0]->pixelValue(1, 7), 0xffff0000u);
    }
    auto jpeg = Image::withData(image.jpegRepresentation(1.0));
    ASSERT_TRUE(jpeg);
    EXPECT_GT(jpeg->representations()[0]->colorAtPixel(0, 7).greenComponent(), 0.5);
}

TEST(Image, BadDataAndMissingFilesFail) {
    Error error;
    EXPECT_FALSE(Image::withData(Data(std::string_view("not a picture")), &error));
    EXPECT_EQ(error.code, 259);
    EXPECT_FALSE(Image::withData(Data()));
    EXPECT_FALSE(Image::withContentsOfFile("/nonexistent/picture.png", &error));
    EXPECT_TRUE(Image().representationUsingType(Image::FileType::PNG).empty());
}

TEST(Image, ChoosesTheRepresentationForTheDeviceAndDrawsIt) {
    Image image({10, 10});
    auto one = BitmapImageRep::make(10, 10, {10, 10});
    auto two = BitmapImageRep::make(20, 20, {10, 10});
    image.addRepresentation(one);
    image.addRepresentation(two);
    EXPECT_EQ(image.bestRepresentationForScale(1), one);
    EXPECT_EQ(image.bestRepresentationForScale(2), two);
    EXPECT_EQ(image.bestRepresentationForScale(3), two);

    Image picture = redSquareWithHole(4);
    auto target = BitmapImageRep::make(8, 8);
    auto g = Graphics::withBitmap(target);
    Graphics::CurrentScope scope(*g);
    picture.drawAtPoint({4, 4});
    EXPECT_EQ(target->pixelValue(4, 3), 0u); // the image's cleared bottom-left pixel
    EXPECT_EQ(target->pixelValue(5, 3), 0xffff0000u);
    EXPECT_EQ(target->pixelValue(4, 4), 0u);
    EXPECT_EQ(target->pixelValue(4, 0), 0xffff0000u);
    EXPECT_EQ(target->pixelValue(0, 0), 0u);
}

TEST(Image, DecodesBMPAndGIF) {
    struct Case {
        const char* file;
        int width, height;
        uint32_t topLeft;
    } cases[] = {{"tiny.bmp", 3, 2, 0xff0000ffu}, {"tiny.gif", 2, 1, 0xffff0000u}};
    for (const auto& c : cases) {
        Error error;
        auto image = Image::withContentsOfFile(testsupport::fixturePath(c.file), &error);
        ASSERT_TRUE(image) << c.file << ": " << error.localizedDescription();
        const auto& rep = *image->representations()[0];
        EXPECT_EQ(rep.pixelsWide(), c.width) << c.file;
        EXPECT_EQ(rep.pixelsHigh(), c.height) << c.file;
        EXPECT_EQ(rep.pixelValue(0, 0), c.topLeft) << c.file;
    }
}

// PNG is written by our own encoder: the pixels read back the same as from the PNG that cairo writes of the same
// bitmap, opaque bitmaps as RGB and others as RGBA, across many deflate blocks.
TEST(Image, PNGDecodesToWhatCairoWrites) {
    auto cairoPNG = [](const BitmapImageRep& bitmap) {
        std::string bytes;
        cairo_surface_write_to_png_stream(
            bitmap.surface(),
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &bytes);
        return Data(std::string_view(bytes));
    };
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        auto bitmap = BitmapImageRep::make(613, 307);
        uint32_t seed = 12345;
        for (int y = 0; y < bitmap->pixelsHigh(); ++y)
            for (int x = 0; x < bitmap->pixelsWide(); ++x) {
                seed = seed * 1664525 + 1013904223;
                const double alpha = opaque ? 1 : double((seed >> 24) % 4) / 3;
                // Flat runs and noise, as maps have both.
                const double shade = x < 300 ? 0.25 : double((seed >> 8) & 0xff) / 255;
                bitmap->setColorAtPixel(x, y, Color::rgb(shade, double(y % 256) / 255, 1 - shade, alpha));
            }
        Data ours = Image::encode(*bitmap, Image::FileType::PNG);
        ASSERT_GT(ours.length(), 26u);
        EXPECT_EQ(ours.bytes()[25], opaque ? 2 : 6) << "the colour type";
        auto mine = Image::withData(ours), theirs = Image::withData(cairoPNG(*bitmap));
        ASSERT_TRUE(mine && theirs);
        const auto& a = *mine->representations()[0];
        const auto& b = *theirs->representations()[0];
        ASSERT_EQ(a.pixelsWide(), b.pixelsWide());
        ASSERT_EQ(a.pixelsHigh(), b.pixelsHigh());
        int differing = 0;
        for (int y = 0; y < a.pixelsHigh(); ++y)
            for (int x = 0; x < a.pixelsWide(); ++x)
                differing += a.pixelValue(x, y) != b.pixelValue(x, y);
        EXPECT_EQ(differing, 0);
    }
}

namespace {
// A TIFF of one row written by libtiff: RGBA samples, the alpha associated (premultiplied) or not.
Data tiffOfRow(const std::vector<uint8_t>& samples, uint16_t alphaKind, const testsupport::TemporaryFolder& folder) {
    const std::string path = folder.file("row.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    uint16_t extra[] = {alphaKind};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(samples.size() / 4));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint8_t> row = samples;
    TIFFWriteScanline(tif, row.data(), 0, 0);
    TIFFClose(tif);
    return Data::contentsOfFile(path);
}
} // namespace

TEST(Image, TIFFAlphaIsReadAsItsFileSaysAssociatedOrNot) {
    testsupport::TemporaryFolder folder;
    // Half-transparent orange, opaque blue, clear: premultiplied in one file, straight in the other.
    const Data associated = tiffOfRow({100, 50, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0}, EXTRASAMPLE_ASSOCALPHA, folder);
    const Data straight = tiffOfRow({200, 100, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0}, EXTRASAMPLE_UNASSALPHA, folder);
    const uint32_t want[] = {0x80643200u, 0xff0000ffu, 0u};
    for (const Data* data : {&associated, &straight}) {
        Error error;
        auto image = Image::withData(*data, &error);
        ASSERT_TRUE(image) << error.localizedDescription();
        const auto& rep = image->representations().front();
        ASSERT_EQ(rep->pixelsWide(), 3);
        for (int x = 0; x < 3; ++x) {
            const uint32_t got = rep->pixelValue(x, 0);
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int(got >> shift & 0xff), int(want[x] >> shift & 0xff), 1)
                    << (data == &associated ? "associated" : "straight") << " pixel " << x << std::hex << " " << got;
        }
    }
}

TEST(Image, TruncatedOrDamagedPicturesFailOrComeOutPartly) {
    // Noise, so that the encoded picture has many bytes to cut or spoil.
    auto bitmap = BitmapImageRep::make(64, 64);
    uint32_t state = 7;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            state = state * 1103515245u + 12345u;
            bitmap->setColorAtPixel(x, y, Color::rgb((state >> 8 & 0xff) / 255.0, (state >> 16 & 0xff) / 255.0, 0.5));
        }
    for (auto type : {Image::FileType::JPEG, Image::FileType::TIFF}) {
        const Data whole = Image::encode(*bitmap, type);
        ASSERT_GT(whole.length(), 400u);
        std::string spoiled(reinterpret_cast<const char*>(whole.bytes()), whole.length());
        for (size_t i = whole.length() / 3; i < whole.length() / 3 + 64; ++i)
            spoiled[i] = char(0xff);
        std::string badHeader(reinterpret_cast<const char*>(whole.bytes()), whole.length());
        for (size_t i = 4; i < 40; ++i)
            badHeader[i] = char(i * 37);
        const struct {
            const char* what;
            Data data;
        } cases[] = {
            {"cut in half", Data(whole.bytes(), whole.length() / 2)},
            {"cut after the header", Data(whole.bytes(), 20)},
            {"bytes spoiled in the middle", Data(spoiled)},
            {"header spoiled", Data(badHeader)},
        };
        for (const auto& c : cases) {
            Error error;
            auto image = Image::withData(c.data, &error);
            if (!image) {
                EXPECT_EQ(error.code, 259) << c.what;
                continue;
            }
            // A picture that comes out at all comes out at its full size.
            ASSERT_FALSE(image->representations().empty()) << c.what;
            EXPECT_EQ(image->representations().front()->pixelsWide(), 64) << c.what;
            EXPECT_EQ(image->representations().front()->pixelsHigh(), 64) << c.what;
        }
    }
}

namespace {
// A 24-bit BMP of one black row.
Data bmpOfRow(uint32_t width) {
    MutableData bmp;
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    bmp.append("BM", 2);
    bmp.appendUInt32LE(54 + rowBytes);
    bmp.appendUInt32LE(0);
    bmp.appendUInt32LE(54);
    for (uint32_t field : {40u, width, 1u})
        bmp.appendUInt32LE(field);
    bmp.appendUInt16LE(1);
    bmp.appendUInt16LE(24);
    for (uint32_t field : {0u, rowBytes, 2835u, 2835u, 0u, 0u})
        bmp.appendUInt32LE(field);
    bmp.append(std::vector<uint8_t>(rowBytes).data(), rowBytes);
    return bmp.take();
}
} // namespace

TEST(Image, PicturesWiderThanABitmapAreRefused) {
    testsupport::TemporaryFolder folder;
    const uint32_t width = BitmapImageRep::MaximumSide + 1;
    const struct {
        const char* kind;
        Data data;
    } cases[] = {
        {"BMP", bmpOfRow(width)},
        {"TIFF", tiffOfRow(std::vector<uint8_t>(width * 4), EXTRASAMPLE_ASSOCALPHA, folder)},
    };
    ASSERT_TRUE(Image::withData(bmpOfRow(16))) << "a small one is read";
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(Image::withData(c.data, &error)) << c.kind;
        EXPECT_EQ(error.code, 259) << c.kind;
    }
}

namespace {
// Headers that claim a size and carry no pixels: what a decoder must refuse before it allocates.
std::string littleEndian(uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += char(value >> (8 * i) & 0xff);
    return text;
}

std::string bigEndian(uint32_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += char(value >> (8 * i) & 0xff);
    return text;
}

// A BMP of 26 bytes: the file header and the 12-byte core header, no pixels.
Data coreBMPHeader(uint16_t width, uint16_t height) {
    return Data(std::string("BM") + littleEndian(26, 4) + littleEndian(0, 4) + littleEndian(26, 4) +
                littleEndian(12, 4) + littleEndian(width, 2) + littleEndian(height, 2) + littleEndian(1, 2) +
                littleEndian(24, 2));
}

// A BMP with the 40-byte information header and a few bytes of pixels.
Data infoBMPHeader(uint32_t width, uint32_t height) {
    return Data(std::string("BM") + littleEndian(70, 4) + littleEndian(0, 4) + littleEndian(54, 4) +
                littleEndian(40, 4) + littleEndian(width, 4) + littleEndian(height, 4) + littleEndian(1, 2) +
                littleEndian(24, 2) + std::string(24, '\0') + std::string(16, '\0'));
}

// The header chunk and a first data chunk, where the reader announces the size.
Data pngHeader(uint32_t width, uint32_t height) {
    auto chunk = [](const std::string& body) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        return bigEndian(uint32_t(body.size() - 4), 4) + body + bigEndian(crc, 4);
    };
    const std::string pixels("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10); // zlib of two zero bytes
    return Data(std::string("\x89PNG\r\n\x1a\n", 8) +
                chunk("IHDR" + bigEndian(width, 4) + bigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5)) +
                chunk("IDAT" + pixels));
}

Data gifHeader(uint16_t width, uint16_t height) {
    return Data(std::string("GIF89a") + littleEndian(width, 2) + littleEndian(height, 2) + std::string("\0\0\0", 3) +
                "," + littleEndian(0, 4) + littleEndian(width, 2) + littleEndian(height, 2) +
                std::string("\0\x02\x02\x4c\x01\0;", 8));
}
} // namespace

TEST(Image, HeadersClaimingTooManyPixelsAreRefusedBeforeDecoding) {
    const struct {
        const char* kind;
        Data data;
        const char* claim;
    } cases[] = {
        {"26-byte BMP within the side, past the pixels", coreBMPHeader(32767, 32767), "32767 by 32767"},
        {"BMP", infoBMPHeader(65535, 65535), "65535 by 65535"},
        {"PNG", pngHeader(65535, 65535), "65535 by 65535"},
        {"GIF", gifHeader(65535, 65535), "65535 by 65535"},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(Image::withData(c.data, &error)) << c.kind;
        EXPECT_EQ(error.code, 259) << c.kind;
        EXPECT_NE(error.failureReason.find(c.claim), std::string::npos) << c.kind << ": " << error.failureReason;
    }
}

TEST(Image, BMPHeadersPointingPastTheFileAreRefusedBeforeDecoding) {
    const std::string fileHeader = std::string("BM") + littleEndian(68, 4) + littleEndian(0, 4);
    const struct {
        const char* kind;
        Data data;
    } cases[] = {
        // Found by fuzzing: an information header of 4 GB made the loader allocate it.
        {"header size past the end", Data(fileHeader + littleEndian(54, 4) + littleEndian(0xff000028u, 4) +
                                          std::string(50, '\0'))},
        {"pixel offset past the end", Data(fileHeader + littleEndian(0x7fffffffu, 4) + littleEndian(40, 4) +
                                           std::string(50, '\0'))},
        {"file header only", Data(fileHeader + littleEndian(54, 4))},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(Image::withData(c.data, &error)) << c.kind;
        EXPECT_EQ(error.code, 259) << c.kind;
        EXPECT_NE(error.failureReason.find("BMP file is damaged"), std::string::npos) << c.kind;
    }
    // A whole BMP still opens.
    auto image = Image::withData(infoBMPHeader(2, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->representations().front()->pixelsWide(), 2);
}

TEST(Image, TIFFWarningsGoToTheLogNotToStandardError) {
    testsupport::TemporaryFolder folder;
    Data data = tiffOfRow({10, 20, 30, 255}, EXTRASAMPLE_ASSOCALPHA, folder);
    // The planar configuration tag (284, a short, here its default) renumbered to one libtiff does not know.
    std::string bytes = data.string();
    const size_t entry = bytes.find(std::string("\x1c\x01\x03\x00", 4));
    ASSERT_NE(entry, std::string::npos);
    bytes[entry] = char(0xe8), bytes[entry + 1] = char(0xfd);
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    auto image = Image::withData(Data(bytes));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.contains("TIFF")) << (log.lines().empty() ? "nothing logged" : log.lines().front());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->representations().front()->pixelValue(0, 0), 0xff0a141eu);
}
