#include "platform/graphics/Image.h"

#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

void appendUInt32BE(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk whose data was appended after an 8-byte gap left at `start` for its length and type.
void closePNGChunk(std::vector<uint8_t>& out, size_t start, const char (&type)[5]) {
    const size_t length = out.size() - start - 8;
    const uint8_t header[] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                              uint8_t(type[0]),      uint8_t(type[1]),      uint8_t(type[2]),     uint8_t(type[3])};
    std::memcpy(out.data() + start, header, 8);
    appendUInt32BE(out, uint32_t(crc32(0, out.data() + start + 4, uInt(length + 4))));
}

// The pixels as PNG (8-bit RGB when every pixel is opaque, else unpremultiplied RGBA, as cairo writes them; a
// white background colour), made straight from the bitmap's rows: each row is filtered by the row above, which
// turns the flat areas of maps into runs of zeros, and deflated as runs only, the fastest way zlib offers.
Data encodePNG(const BitmapImageRep& bitmap) {
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh();
    const uint8_t* pixels = bitmap.bitmapData();
    const size_t stride = size_t(bitmap.bytesPerRow());
    auto word = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, pixels + size_t(y) * stride + size_t(x) * 4, 4);
        return value;
    };
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y)
        for (int x = 0; x < width; ++x)
            if (word(x, y) >> 24 != 0xff) {
                opaque = false;
                break;
            }
    const size_t channels = opaque ? 3 : 4;
    const size_t rowBytes = size_t(width) * channels;

    z_stream zip{};
    if (deflateInit2(&zip, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const size_t rawBytes = (rowBytes + 1) * size_t(height);
    out.reserve(64 + deflateBound(&zip, uLong(rawBytes)));
    size_t start = out.size();
    out.resize(start + 8);
    appendUInt32BE(out, uint32_t(width));
    appendUInt32BE(out, uint32_t(height));
    const uint8_t header[] = {8, uint8_t(opaque ? 2 : 6), 0, 0, 0};
    out.insert(out.end(), header, header + 5);
    closePNGChunk(out, start, "IHDR");
    start = out.size();
    out.resize(start + 8);
    for (int i = 0; i < int(channels) - 1; ++i)
        out.insert(out.end(), {0, 0xff});
    closePNGChunk(out, start, "bKGD");

    start = out.size();
    out.resize(start + 8);
    std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes), filtered(rowBytes + 1);
    uint8_t chunk[65536];
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        uint8_t* p = row.data();
        for (int x = 0; x < width; ++x, p += channels) {
            const uint32_t v = word(x, y);
            const uint32_t a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
            if (opaque) {
                p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
            } else if (a == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
            } else {
                p[0] = uint8_t((r * 255 + a / 2) / a);
                p[1] = uint8_t((g * 255 + a / 2) / a);
                p[2] = uint8_t((b * 255 + a / 2) / a);
                p[3] = uint8_t(a);
            }
        }
        filtered[0] = 2; // "Up"
        for (size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = uint8_t(row[i] - previous[i]);
        std::swap(previous, row);
        zip.next_in = filtered.data();
        zip.avail_in = uInt(filtered.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            zip.next_out = chunk;
            zip.avail_out = sizeof chunk;
            status = deflate(&zip, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - zip.avail_out));
        } while (zip.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
        ok = flush == Z_FINISH ? status == Z_STREAM_END : (status == Z_OK || status == Z_BUF_ERROR);
    }
    deflateEnd(&zip);
    if (!ok)
        return {};
    closePNGChunk(out, start, "IDAT");
    start = out.size();
    out.resize(start + 8);
    closePNGChunk(out, start, "IEND");
    return Data(std::move(out));
}

// Unpremultiplied RGBA rows of the bitmap.
std::vector<uint8_t> rgbaRows(const BitmapImageRep& bitmap, bool premultiplied) {
    int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = bitmap.pixelValue(x, y);
            uint32_t a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
            if (!premultiplied && a > 0 && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            uint8_t* p = rows.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
        }
    }
    return rows;
}

Data encodeJPEG(const BitmapImageRep& bitmap, double quality) {
    int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            // Premultiplied colour over white.
            uint32_t v = bitmap.pixelValue(x, y);
            uint32_t white = 255 - (v >> 24);
            row[size_t(x) * 3] = uint8_t(((v >> 16) & 0xff) + white);
            row[size_t(x) * 3 + 1] = uint8_t(((v >> 8) & 0xff) + white);
            row[size_t(x) * 3 + 2] = uint8_t((v & 0xff) + white);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Data data(buffer, size);
    free(buffer);
    return data;
}

// libtiff writes through these callbacks into memory.
struct TiffBuffer {
    std::vector<uint8_t> bytes;
    toff_t position = 0;
};

tsize_t tiffRead(thandle_t, tdata_t, tsize_t) {
    return 0;
}

tsize_t tiffWrite(thandle_t handle, tdata_t data, tsize_t length) {
    auto* b = static_cast<TiffBuffer*>(handle);
    size_t end = size_t(b->position) + size_t(length);
    if (b->bytes.size() < end)
        b->bytes.resize(end);
    std::memcpy(b->bytes.data() + b->position, data, size_t(length));
    b->position = end;
    return length;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* b = static_cast<TiffBuffer*>(handle);
    toff_t base = whence == SEEK_CUR ? b->position : whence == SEEK_END ? toff_t(b->bytes.size()) : 0;
    b->position = base + offset;
    return b->position;
}

int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<TiffBuffer*>(handle)->bytes.size();
}

int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

Data encodeTIFF(const BitmapImageRep& bitmap) {
    TiffBuffer buffer;
    TIFF* tif =
        TIFFClientOpen("memory", "w", &buffer, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    if (!tif)
        return {};
    uint32_t w = uint32_t(bitmap.pixelsWide()), h = uint32_t(bitmap.pixelsHigh());
    uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    std::vector<uint8_t> rows = rgbaRows(bitmap, true);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y)
        ok = TIFFWriteScanline(tif, rows.data() + size_t(y) * w * 4, y, 0) >= 0;
    TIFFClose(tif);
    if (!ok)
        return {};
    return Data(std::move(buffer.bytes));
}

} // namespace

Data Image::encode(const BitmapImageRep& bitmap, FileType type, double jpegQuality) {
    switch (type) {
    case FileType::PNG:
        return encodePNG(bitmap);
    case FileType::JPEG:
        return encodeJPEG(bitmap, jpegQuality);
    case FileType::TIFF:
        return encodeTIFF(bitmap);
    }
    return {};
}

Data Image::representationUsingType(FileType type, double jpegQuality) const {
    std::shared_ptr<BitmapImageRep> largest;
    for (const auto& rep : m_reps)
        if (!largest || rep->pixelsWide() * rep->pixelsHigh() > largest->pixelsWide() * largest->pixelsHigh())
            largest = rep;
    if (!largest)
        return {};
    return encode(*largest, type, jpegQuality);
}

} // namespace platform
