#include "platform/graphics/ImageRowWriter.h"

#include "platform/graphics/BitmapImageRep.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

class ImageRowWriter::JPEGEncoder {
public:
    JPEGEncoder(int width, int height, double quality) : m_row(size_t(width) * 3) {
        m_info.err = jpeg_std_error(&m_errors);
        jpeg_create_compress(&m_info);
        jpeg_mem_dest(&m_info, &m_buffer, &m_size);
        m_info.image_width = JDIMENSION(width);
        m_info.image_height = JDIMENSION(height);
        m_info.input_components = 3;
        m_info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&m_info);
        jpeg_set_quality(&m_info, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), TRUE);
        jpeg_start_compress(&m_info, TRUE);
    }
    ~JPEGEncoder() {
        jpeg_destroy_compress(&m_info);
        free(m_buffer);
    }
    JPEGEncoder(const JPEGEncoder&) = delete;
    JPEGEncoder& operator=(const JPEGEncoder&) = delete;

    void addRow(const uint8_t* source) {
        for (size_t x = 0; x < m_row.size() / 3; ++x) {
            // Premultiplied colour over white.
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            const uint32_t white = 255 - (v >> 24);
            m_row[x * 3] = uint8_t(((v >> 16) & 0xff) + white);
            m_row[x * 3 + 1] = uint8_t(((v >> 8) & 0xff) + white);
            m_row[x * 3 + 2] = uint8_t((v & 0xff) + white);
        }
        JSAMPROW rows[1] = {m_row.data()};
        jpeg_write_scanlines(&m_info, rows, 1);
    }
    Data finish() {
        jpeg_finish_compress(&m_info);
        return Data(m_buffer, m_size);
    }

private:
    jpeg_compress_struct m_info{};
    jpeg_error_mgr m_errors{};
    unsigned char* m_buffer = nullptr;
    unsigned long m_size = 0;
    std::vector<uint8_t> m_row;
};

class ImageRowWriter::TIFFEncoder {
public:
    TIFFEncoder(int width, int height) : m_row(size_t(width) * 4) {
        m_tif = TIFFClientOpen("memory", "w", this, read, write, seek, close, size, map, unmap);
        if (!m_tif)
            return;
        uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(m_tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(m_tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(m_tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(m_tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(m_tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(m_tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
        TIFFSetField(m_tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    }
    ~TIFFEncoder() {
        if (m_tif)
            TIFFClose(m_tif);
    }
    TIFFEncoder(const TIFFEncoder&) = delete;
    TIFFEncoder& operator=(const TIFFEncoder&) = delete;

    bool isOpen() const { return m_tif != nullptr; }
    bool addRow(const uint8_t* source, uint32_t y) {
        for (size_t x = 0; x < m_row.size() / 4; ++x) {
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            uint8_t* p = m_row.data() + x * 4;
            p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = uint8_t(v >> 24);
        }
        return TIFFWriteScanline(m_tif, m_row.data(), y, 0) >= 0;
    }
    Data finish() {
        TIFFClose(m_tif);
        m_tif = nullptr;
        return Data(std::move(m_bytes));
    }

private:
    TIFF* m_tif = nullptr;
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_bytes;
    toff_t m_position = 0;

    // libtiff writes through these into memory.
    static tsize_t read(thandle_t, tdata_t, tsize_t) { return 0; }
    static tsize_t write(thandle_t handle, tdata_t data, tsize_t length) {
        auto* self = static_cast<TIFFEncoder*>(handle);
        const size_t end = size_t(self->m_position) + size_t(length);
        if (self->m_bytes.size() < end)
            self->m_bytes.resize(end);
        std::memcpy(self->m_bytes.data() + self->m_position, data, size_t(length));
        self->m_position = end;
        return length;
    }
    static toff_t seek(thandle_t handle, toff_t offset, int whence) {
        auto* self = static_cast<TIFFEncoder*>(handle);
        const toff_t base = whence == SEEK_CUR ? self->m_position
                            : whence == SEEK_END ? toff_t(self->m_bytes.size())
                                                 : 0;
        self->m_position = base + offset;
        return self->m_position;
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t handle) { return static_cast<TIFFEncoder*>(handle)->m_bytes.size(); }
    static int map(thandle_t, tdata_t*, toff_t*) { return 0; }
    static void unmap(thandle_t, tdata_t, toff_t) {}
};

ImageRowWriter::ImageRowWriter(int pixelsWide, int pixelsHigh, Format format, double jpegQuality)
    : m_width(pixelsWide), m_height(pixelsHigh) {
    if (m_width < 1 || m_height < 1) {
        m_failed = true;
        return;
    }
    if (format == Format::JPEG) {
        m_jpeg = std::make_unique<JPEGEncoder>(m_width, m_height, jpegQuality);
    } else {
        m_tiff = std::make_unique<TIFFEncoder>(m_width, m_height);
        m_failed = !m_tiff->isOpen();
    }
}

ImageRowWriter::~ImageRowWriter() = default;

bool ImageRowWriter::appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount) {
    if (m_failed || bitmap.pixelsWide() != m_width || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > bitmap.pixelsHigh() || m_rowsWritten + rowCount > m_height) {
        m_failed = true;
        return false;
    }
    const uint8_t* pixels = bitmap.bitmapData();
    const size_t stride = size_t(bitmap.bytesPerRow());
    for (int y = firstRow; y < firstRow + rowCount && !m_failed; ++y, ++m_rowsWritten) {
        if (m_jpeg)
            m_jpeg->addRow(pixels + size_t(y) * stride);
        else
            m_failed = !m_tiff->addRow(pixels + size_t(y) * stride, uint32_t(m_rowsWritten));
    }
    return !m_failed;
}

Data ImageRowWriter::finish() {
    if (m_failed || m_rowsWritten != m_height)
        return {};
    m_failed = true; // once only
    return m_jpeg ? m_jpeg->finish() : m_tiff->finish();
}

Data ImageRowWriter::encode(const BitmapImageRep& bitmap, Format format, double jpegQuality) {
    ImageRowWriter writer(bitmap.pixelsWide(), bitmap.pixelsHigh(), format, jpegQuality);
    return writer.appendRows(bitmap, 0, bitmap.pixelsHigh()) ? writer.finish() : Data();
}

} // namespace platform
