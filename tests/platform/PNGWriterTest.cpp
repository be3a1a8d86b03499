#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PNGWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using platform::BitmapImageRep;
using platform::Color;
using platform::Data;
using platform::PNGWriter;

namespace {

// Python decodes the file with zlib and struct alone and prints its colour type and the RGBA of each pixel asked
// for, one line "x,y:r,g,b,a".
const char* const kDecoder = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    assert struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body)
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + length
w, h, depth, ctype = ihdr[:4]
n = 3 if ctype == 2 else 4
raw, rows, prev, i = zlib.decompress(idat), [], bytearray(w * n), 0
for y in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + w * n])
    i += 1 + w * n
    for k in range(len(line)):
        a = line[k - n] if k >= n else 0
        b = prev[k]
        c = prev[k - n] if k >= n else 0
        if f == 1: line[k] = (line[k] + a) & 255
        elif f == 2: line[k] = (line[k] + b) & 255
        elif f == 3: line[k] = (line[k] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[k] = (line[k] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
assert i == len(raw)
print('%d %d %d' % (w, h, ctype))
for arg in sys.argv[2:]:
    x, y = map(int, arg.split(','))
    px = list(rows[y][x * n:x * n + n]) + ([255] if n == 3 else [])
    print('%d,%d:%s' % (x, y, ','.join(map(str, px))))
)";

struct PNGWriterTest : ::testing::Test {
    testsupport::TemporaryFolder folder;

    // The decoder's lines for the file and points.
    std::string decoded(const Data& png, const std::string& points) {
        const std::string path = folder.file("out.png"), script = folder.file("decode.py");
        png.writeToFile(path, true);
        std::ofstream(script) << kDecoder;
        bool ok = false;
        std::string output = testsupport::commandOutput(
            "python3 " + testsupport::shellQuoted(script) + " " + testsupport::shellQuoted(path) + " " + points, &ok);
        EXPECT_TRUE(ok) << output;
        return output;
    }
};

// A bitmap with a repeated band of rows, a gradient row and, when asked, a half-transparent and a clear pixel.
std::shared_ptr<BitmapImageRep> sample(int width, int height, bool transparent) {
    auto bitmap = BitmapImageRep::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setColorAtPixel(x, y, y == 5 ? Color::rgb(x / double(width), 0.2, 0.9) : Color::whiteColor());
    bitmap->setColorAtPixel(2, 1, Color::rgb(1, 0, 0));
    if (transparent) {
        bitmap->setColorAtPixel(3, height - 1, Color::rgb(0, 0, 1, 0.5));
        bitmap->setColorAtPixel(0, 0, Color::clearColor());
    }
    return bitmap;
}

TEST_F(PNGWriterTest, BandsOfAnySizeMakeTheSameFileAsTheWholeBitmap) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    for (bool transparent : {false, true}) {
        auto bitmap = sample(7, 12, transparent);
        const Data whole = PNGWriter::encode(*bitmap);
        // Bands of one row, of a size that does not divide the height, and all at once.
        for (int band : {1, 5, 12}) {
            PNGWriter writer(7, 12, !transparent);
            for (int top = 0; top < 12; top += band)
                ASSERT_TRUE(writer.appendRows(*bitmap, top, std::min(band, 12 - top)));
            EXPECT_EQ(writer.finish(), whole) << band;
        }
        // What Python reads at chosen points is the bitmap's colour there, to within a level of rounding.
        std::vector<std::pair<int, int>> points = {{2, 1}, {6, 5}, {0, 5}, {4, 9}};
        if (transparent)
            points.insert(points.end(), {{3, 11}, {0, 0}});
        std::string arguments;
        for (auto [x, y] : points)
            arguments += std::to_string(x) + "," + std::to_string(y) + " ";
        std::istringstream lines(decoded(whole, arguments));
        std::string header;
        std::getline(lines, header);
        EXPECT_EQ(header, transparent ? "7 12 6" : "7 12 2");
        for (auto [x, y] : points) {
            std::string line;
            std::getline(lines, line);
            int px, py, r, g, b, a;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d:%d,%d,%d,%d", &px, &py, &r, &g, &b, &a), 6) << line;
            const Color c = bitmap->colorAtPixel(x, y);
            EXPECT_NEAR(a, c.alphaComponent() * 255, 1) << line;
            if (a > 0) {
                EXPECT_NEAR(r, c.redComponent() * 255, 1.5) << line;
                EXPECT_NEAR(g, c.greenComponent() * 255, 1.5) << line;
                EXPECT_NEAR(b, c.blueComponent() * 255, 1.5) << line;
            }
        }
    }
}

// Python reads the IDAT data of each file given, checking every chunk's CRC, and prints per file how many sync
// flush markers the compressed data holds, then whether all files inflate (zlib checks the Adler-32) to the same
// bytes.
const char* const kInflater = R"(import struct, sys, zlib
raws = []
for name in sys.argv[1:]:
    data, pos, idat = open(name, 'rb').read(), 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        assert struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body)
        if kind == b'IDAT': idat += body
        pos += 12 + length
    print(idat.count(b'\x00\x00\xff\xff'))
    raws.append(zlib.decompress(idat))
print('same' if all(r == raws[0] for r in raws) else 'different')
)";

// A bitmap of several compression segments: noise, runs of repeated rows, gradients, and rows repeated across the
// segments' borders; when asked, clear and half-transparent pixels too.
std::shared_ptr<BitmapImageRep> busy(int width, int height, bool transparent) {
    auto bitmap = BitmapImageRep::make(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap->bitmapData() + size_t(y) * size_t(bitmap->bytesPerRow());
        if (y % 1000 > 600 && y > 0) {
            std::memcpy(row, row - bitmap->bytesPerRow(), size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            uint32_t v = y % 3 == 0 ? 0xff000000u | uint32_t(x * 255 / width) << 16 | uint32_t(y & 0xff)
                                    : 0xff000000u | (seed >> 8 & 0xffffff);
            if (transparent && (x + y) % 97 == 0)
                v = 0;
            else if (transparent && (x + y) % 89 == 0)
                v = 0x80402010;
            std::memcpy(row + size_t(x) * 4, &v, 4);
        }
    }
    bitmap->didChangeBitmapData();
    return bitmap;
}

TEST_F(PNGWriterTest, ParallelSegmentsMakeOneZlibStreamOfTheSamePixels) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    const int width = 200, height = 6000; // 4.8 MB of pixels: several segments
    for (bool transparent : {false, true}) {
        auto bitmap = busy(width, height, transparent);
        const Data single = PNGWriter::encode(*bitmap, 0);
        const Data parallel = PNGWriter::encode(*bitmap, 3);
        ASSERT_FALSE(single.empty());
        ASSERT_FALSE(parallel.empty());
        // The file depends neither on the bands given nor on the number of threads.
        for (auto [band, threads] : {std::pair{777, 3}, {1, 2}, {height, 1}, {4999, 4}}) {
            PNGWriter writer(width, height, !transparent, threads);
            for (int top = 0; top < height; top += band)
                ASSERT_TRUE(writer.appendRows(*bitmap, top, std::min(band, height - top)));
            EXPECT_EQ(writer.finish(), parallel) << band << " " << threads;
        }
        // Bands read where they lie, from two bitmaps taking turns, each released before it is drawn again.
        {
            PNGWriter writer(width, height, !transparent, 3);
            std::shared_ptr<BitmapImageRep> ring[] = {BitmapImageRep::make(width, 777),
                                                      BitmapImageRep::make(width, 777)};
            for (int top = 0, index = 0; top < height; top += 777, index ^= 1) {
                auto& band = ring[index];
                writer.releaseBitmap(*band);
                const int rows = std::min(777, height - top);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(band->bitmapData() + size_t(y) * size_t(band->bytesPerRow()),
                                bitmap->bitmapData() + size_t(top + y) * size_t(bitmap->bytesPerRow()),
                                size_t(width) * 4);
                band->didChangeBitmapData();
                ASSERT_TRUE(writer.appendBand(band, rows));
            }
            EXPECT_EQ(writer.finish(), parallel);
        }
        // Python's zlib inflates both to the same filtered rows; the parallel data holds its segments' markers.
        const std::string a = folder.file("single.png"), b = folder.file("parallel.png");
        const std::string script = folder.file("inflate.py");
        single.writeToFile(a, true);
        parallel.writeToFile(b, true);
        std::ofstream(script) << kInflater;
        bool ok = false;
        std::istringstream lines(testsupport::commandOutput("python3 " + testsupport::shellQuoted(script) + " " +
                                                                testsupport::shellQuoted(a) + " " +
                                                                testsupport::shellQuoted(b),
                                                            &ok));
        ASSERT_TRUE(ok);
        int singleMarkers = 0, parallelMarkers = 0;
        std::string verdict;
        lines >> singleMarkers >> parallelMarkers >> verdict;
        EXPECT_EQ(verdict, "same");
        EXPECT_GE(parallelMarkers, 4);
        // libpng, through the image decoder, reads the parallel file back to the bitmap's pixels.
        auto image = platform::Image::withContentsOfFile(b);
        ASSERT_TRUE(image && !image->representations().empty());
        auto decoded = image->representations().front();
        ASSERT_EQ(decoded->pixelsWide(), width);
        ASSERT_EQ(decoded->pixelsHigh(), height);
        int64_t differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = decoded->pixelValue(x, y), q = bitmap->pixelValue(x, y);
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)) > 1) {
                        ++differing;
                        break;
                    }
            }
        EXPECT_EQ(differing, 0) << transparent;
    }
}

// pngcheck, written by others, finds every chunk valid in both colour types, on one thread or several, and a
// white background colour in both.
TEST_F(PNGWriterTest, FilesOfEachColourTypePassPngcheck) {
    if (!testsupport::hasTool("pngcheck"))
        GTEST_SKIP() << "pngcheck missing";
    for (bool transparent : {false, true})
        for (int threads : {0, 3}) {
            const std::string path = folder.file("check.png");
            PNGWriter::encode(*sample(7, 12, transparent), threads).writeToFile(path, true);
            bool ok = false;
            const std::string output = testsupport::commandOutput("pngcheck -v " + testsupport::shellQuoted(path), &ok);
            const std::string context = output + (transparent ? " RGBA" : " RGB");
            EXPECT_TRUE(ok) << context;
            EXPECT_NE(output.find(transparent ? "RGB+alpha" : "RGB,"), std::string::npos) << context;
            EXPECT_NE(output.find("chunk bKGD at offset 0x00025, length 6\n"), std::string::npos) << context;
            EXPECT_NE(output.find("red = 0x00ff, green = 0x00ff, blue = 0x00ff"), std::string::npos) << context;
            EXPECT_NE(output.find("No errors detected"), std::string::npos) << context;
        }
}

TEST_F(PNGWriterTest, RefusesWhatItCannotWrite) {
    auto transparent = sample(7, 12, true);
    // An opaque writer meets a pixel that is not: the caller writes RGBA instead.
    PNGWriter opaque(7, 12, true);
    EXPECT_FALSE(opaque.appendRows(*transparent, 0, 12));
    EXPECT_TRUE(opaque.finish().empty());
    // Rows past the picture, a bitmap of another width, rows outside the bitmap, a picture cut short.
    PNGWriter tooMany(7, 10, false);
    EXPECT_FALSE(tooMany.appendRows(*transparent, 0, 12));
    PNGWriter otherWidth(8, 12, false);
    EXPECT_FALSE(otherWidth.appendRows(*transparent, 0, 12));
    PNGWriter outside(7, 12, false);
    EXPECT_FALSE(outside.appendRows(*transparent, 10, 4));
    PNGWriter cutShort(7, 12, false);
    EXPECT_TRUE(cutShort.appendRows(*transparent, 0, 6));
    EXPECT_TRUE(cutShort.finish().empty());
    EXPECT_TRUE(PNGWriter(0, 5, true).finish().empty());
    // With threads, an opaque writer refuses the band holding such a pixel at once, even within a segment.
    auto big = busy(200, 3000, true);
    for (int threads : {0, 2}) {
        PNGWriter late(200, 3000, true, threads);
        EXPECT_FALSE(late.appendRows(*big, 0, 500)) << threads;
        EXPECT_TRUE(late.finish().empty()) << threads;
    }
}

} // namespace
