#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageRowWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using platform::BitmapImageRep;
using platform::Color;
using platform::Data;
using platform::ImageRowWriter;

namespace {

// Flat areas of colour (JPEG keeps them within a few levels), one of them half transparent.
std::shared_ptr<BitmapImageRep> blocks(int width, int height) {
    auto bitmap = BitmapImageRep::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setColorAtPixel(x, y,
                                    y < height / 3       ? Color::rgb(0.2, 0.4, 0.8)
                                    : y < 2 * height / 3 ? Color::rgb(1, 0.9, 0.3, 0.5)
                                                         : Color::whiteColor());
    return bitmap;
}

const char* name(ImageRowWriter::Format format) {
    return format == ImageRowWriter::Format::JPEG ? "JPEG" : "TIFF";
}

TEST(ImageRowWriter, RowsInBandsOfAnySizeMakeTheFileOfTheWholeBitmap) {
    const int width = 37, height = 48;
    auto bitmap = blocks(width, height);
    for (auto format : {ImageRowWriter::Format::JPEG, ImageRowWriter::Format::TIFF}) {
        const Data whole = ImageRowWriter::encode(*bitmap, format, 0.8);
        ASSERT_FALSE(whole.empty()) << name(format);
        EXPECT_EQ(whole, platform::Image::encode(*bitmap,
                                                 format == ImageRowWriter::Format::JPEG
                                                     ? platform::Image::FileType::JPEG
                                                     : platform::Image::FileType::TIFF,
                                                 0.8))
            << name(format);
        // Bands of one row, of a size that does not divide the height (from a bitmap's middle rows), and all at once.
        for (int band : {1, 7, height}) {
            ImageRowWriter writer(width, height, format, 0.8);
            auto rows = BitmapImageRep::make(width, band + 3);
            for (int top = 0; top < height; top += band) {
                const int count = std::min(band, height - top);
                for (int y = 0; y < count; ++y)
                    std::memcpy(rows->bitmapData() + size_t(y + 2) * size_t(rows->bytesPerRow()),
                                bitmap->bitmapData() + size_t(top + y) * size_t(bitmap->bytesPerRow()),
                                size_t(width) * 4);
                rows->didChangeBitmapData();
                ASSERT_TRUE(writer.appendRows(*rows, 2, count)) << name(format) << " " << band;
            }
            EXPECT_EQ(writer.finish(), whole) << name(format) << " " << band;
        }
        // The platform's reader gives back the colours: JPEG over white, TIFF with its alpha.
        auto image = platform::Image::withData(whole);
        ASSERT_TRUE(image && !image->representations().empty()) << name(format);
        auto decoded = image->representations().front();
        ASSERT_EQ(decoded->pixelsWide(), width);
        ASSERT_EQ(decoded->pixelsHigh(), height);
        for (int y : {5, height / 2, height - 5}) {
            const uint32_t got = decoded->pixelValue(width / 2, y);
            uint32_t want = bitmap->pixelValue(width / 2, y);
            if (format == ImageRowWriter::Format::JPEG) {
                const uint32_t white = 255 - (want >> 24);
                want = 0xff000000u | ((want >> 16 & 0xff) + white) << 16 | ((want >> 8 & 0xff) + white) << 8 |
                       ((want & 0xff) + white);
            }
            const int tolerance = format == ImageRowWriter::Format::JPEG ? 6 : 0;
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int(got >> shift & 0xff) - int(want >> shift & 0xff)), tolerance)
                    << name(format) << " row " << y << " " << std::hex << got << " " << want;
        }
    }
}

TEST(ImageRowWriter, RefusesWhatItCannotWrite) {
    auto bitmap = blocks(10, 6);
    for (auto format : {ImageRowWriter::Format::JPEG, ImageRowWriter::Format::TIFF}) {
        // A bitmap of another width, rows outside the bitmap, rows past the picture, a picture cut short, no picture.
        ImageRowWriter otherWidth(11, 6, format);
        EXPECT_FALSE(otherWidth.appendRows(*bitmap, 0, 6)) << name(format);
        EXPECT_TRUE(otherWidth.finish().empty()) << name(format);
        ImageRowWriter outside(10, 6, format);
        EXPECT_FALSE(outside.appendRows(*bitmap, 4, 3)) << name(format);
        EXPECT_FALSE(outside.appendRows(*bitmap, 0, 6)) << "no rows after a failure";
        ImageRowWriter past(10, 4, format);
        EXPECT_FALSE(past.appendRows(*bitmap, 0, 6)) << name(format);
        ImageRowWriter short_(10, 6, format);
        EXPECT_TRUE(short_.appendRows(*bitmap, 0, 5)) << name(format);
        EXPECT_TRUE(short_.finish().empty()) << name(format);
        ImageRowWriter empty(0, 6, format);
        EXPECT_FALSE(empty.appendRows(*bitmap, 0, 0)) << name(format);
        EXPECT_TRUE(empty.finish().empty()) << name(format);
        // Finished once only.
        ImageRowWriter once(10, 6, format);
        ASSERT_TRUE(once.appendRows(*bitmap, 0, 6));
        EXPECT_FALSE(once.finish().empty()) << name(format);
        EXPECT_TRUE(once.finish().empty()) << name(format);
    }
}

// Pixels that compress badly, so that the encoders' output grows past their first buffers.
std::shared_ptr<BitmapImageRep> noise(int width, int height) {
    auto bitmap = BitmapImageRep::make(width, height);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const uint32_t v = 0xff000000u | (state >> 8 & 0xffffff);
            std::memcpy(bitmap->bitmapData() + size_t(y) * size_t(bitmap->bytesPerRow()) + size_t(x) * 4, &v, 4);
        }
    bitmap->didChangeBitmapData();
    return bitmap;
}

TEST(ImageRowWriter, EncoderErrorsComeBackAndTheProcessLives) {
    // Pictures the encoders refuse: beyond JPEG's longest side (given in bands), or without pixels.
    struct Case {
        ImageRowWriter::Format format;
        int width, height;
    } cases[] = {
        {ImageRowWriter::Format::JPEG, 65501, 1},
        {ImageRowWriter::Format::JPEG, 1, 65501},
        {ImageRowWriter::Format::JPEG, 0, 5},
        {ImageRowWriter::Format::TIFF, 5, 0},
    };
    for (const auto& c : cases) {
        const std::string what =
            std::string(name(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        auto band = BitmapImageRep::make(std::clamp(c.width, 1, BitmapImageRep::MaximumSide), 16);
        ImageRowWriter writer(c.width, c.height, c.format);
        platform::Error error;
        EXPECT_FALSE(writer.appendRows(*band, 0, 16, &error)) << what;
        EXPECT_EQ(error.domain, platform::GraphicsErrorDomain) << what;
        EXPECT_FALSE(error.failureReason.empty()) << what;
        platform::Error atFinish;
        EXPECT_TRUE(writer.finish(&atFinish).empty()) << what;
        EXPECT_EQ(atFinish.failureReason, error.failureReason) << what;
    }
    // A bitmap too large to hold pixels is refused by both encoders.
    auto wide = BitmapImageRep::make(BitmapImageRep::MaximumSide + 1, 1);
    for (auto format : {ImageRowWriter::Format::JPEG, ImageRowWriter::Format::TIFF}) {
        platform::Error error;
        EXPECT_TRUE(ImageRowWriter::encode(*wide, format, 0.9, &error).empty()) << name(format);
        EXPECT_FALSE(error.failureReason.empty()) << name(format);
    }
    // The encoders still work afterwards.
    EXPECT_FALSE(ImageRowWriter::encode(*blocks(8, 8), ImageRowWriter::Format::JPEG).empty());
}

TEST(ImageRowWriter, AWriterLeftPartWayReleasesWhatItHolds) {
    // Enough rows that the encoded bytes outgrow the first buffer before the writer is dropped.
    auto bitmap = noise(300, 300);
    for (auto format : {ImageRowWriter::Format::JPEG, ImageRowWriter::Format::TIFF}) {
        ImageRowWriter writer(300, 300, format, 1.0);
        EXPECT_TRUE(writer.appendRows(*bitmap, 0, 150)) << name(format);
    }
}

} // namespace
