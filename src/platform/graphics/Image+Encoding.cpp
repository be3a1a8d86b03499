#include "platform/graphics/Image.h"
#include "platform/graphics/PNGWriter.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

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
        return PNGWriter::encode(bitmap);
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
