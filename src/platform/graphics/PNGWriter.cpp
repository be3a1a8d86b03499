#include "platform/graphics/PNGWriter.h"

#include "platform/graphics/BitmapImageRep.h"

#include <zlib.h>

#include <cstring>

namespace platform {

namespace {

void appendUInt32BE(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk whose data was appended after an 8-byte gap left at `start` for its length and type.
void closeChunk(std::vector<uint8_t>& out, size_t start, const char (&type)[5]) {
    const size_t length = out.size() - start - 8;
    const uint8_t header[] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                              uint8_t(type[0]),      uint8_t(type[1]),      uint8_t(type[2]),     uint8_t(type[3])};
    std::memcpy(out.data() + start, header, 8);
    appendUInt32BE(out, uint32_t(crc32(0, out.data() + start + 4, uInt(length + 4))));
}

size_t openChunk(std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.resize(start + 8);
    return start;
}

} // namespace

struct PNGWriter::Compressor {
    z_stream stream{};
    bool open = false;
    ~Compressor() {
        if (open)
            deflateEnd(&stream);
    }
};

PNGWriter::PNGWriter(int pixelsWide, int pixelsHigh, bool opaque)
    : m_width(pixelsWide), m_height(pixelsHigh), m_opaque(opaque), m_zip(std::make_unique<Compressor>()) {
    if (m_width < 1 || m_height < 1) {
        m_failed = true;
        return;
    }
    const size_t rowBytes = size_t(m_width) * (opaque ? 3 : 4);
    m_zip->open = deflateInit2(&m_zip->stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) == Z_OK;
    if (!m_zip->open) {
        m_failed = true;
        return;
    }
    m_out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Runs of zeros deflate to a small part of the raw rows; the buffer grows if a picture is busier.
    m_out.reserve(64 + (rowBytes + 1) * size_t(m_height) / 8);
    size_t start = openChunk(m_out);
    appendUInt32BE(m_out, uint32_t(m_width));
    appendUInt32BE(m_out, uint32_t(m_height));
    const uint8_t header[] = {8, uint8_t(opaque ? 2 : 6), 0, 0, 0};
    m_out.insert(m_out.end(), header, header + 5);
    closeChunk(m_out, start, "IHDR");
    start = openChunk(m_out);
    for (int i = 0; i < (opaque ? 3 : 4) - 1; ++i)
        m_out.insert(m_out.end(), {0, 0xff});
    closeChunk(m_out, start, "bKGD");
    m_dataStart = openChunk(m_out);
    m_previous.assign(rowBytes, 0);
    m_row.resize(rowBytes);
    m_filtered.resize(rowBytes + 1);
}

PNGWriter::~PNGWriter() = default;

bool PNGWriter::appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount) {
    if (m_failed || bitmap.pixelsWide() != m_width || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > bitmap.pixelsHigh() || m_rowsWritten + rowCount > m_height) {
        m_failed = true;
        return false;
    }
    const uint8_t* pixels = bitmap.bitmapData();
    const size_t stride = size_t(bitmap.bytesPerRow());
    const size_t sourceBytes = size_t(m_width) * 4;
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
        const uint8_t* source = pixels + size_t(y) * stride;
        const uint8_t* above = y > firstRow ? source - stride : m_previousSource.data();
        if (m_rowsWritten > 0 && std::memcmp(source, above, sourceBytes) == 0) {
            // The row above again: "Up" leaves nothing but zeros.
            std::memset(m_filtered.data() + 1, 0, m_filtered.size() - 1);
        } else if (!convertRow(source)) {
            m_failed = true;
            return false;
        }
        m_filtered[0] = 2; // "Up"
        ++m_rowsWritten;
        if (!deflateRow(m_rowsWritten == m_height)) {
            m_failed = true;
            return false;
        }
    }
    if (rowCount > 0) {
        const uint8_t* last = pixels + size_t(firstRow + rowCount - 1) * stride;
        m_previousSource.assign(last, last + sourceBytes);
    }
    return true;
}

bool PNGWriter::convertRow(const uint8_t* source) {
    const size_t width = size_t(m_width);
    uint8_t* p = m_row.data();
    if (m_opaque) {
        uint32_t alpha = 0xff;
        for (size_t x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            alpha &= v >> 24;
            p[x * 3] = uint8_t(v >> 16), p[x * 3 + 1] = uint8_t(v >> 8), p[x * 3 + 2] = uint8_t(v);
        }
        if (alpha != 0xff)
            return false;
    } else {
        for (size_t x = 0; x < width; ++x, p += 4) {
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            const uint32_t a = v >> 24, r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
            if (a == 0 || a == 0xff) {
                p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
            } else {
                p[0] = uint8_t((r * 255 + a / 2) / a);
                p[1] = uint8_t((g * 255 + a / 2) / a);
                p[2] = uint8_t((b * 255 + a / 2) / a);
                p[3] = uint8_t(a);
            }
        }
    }
    for (size_t i = 0; i < m_row.size(); ++i)
        m_filtered[i + 1] = uint8_t(m_row[i] - m_previous[i]);
    std::swap(m_previous, m_row);
    return true;
}

bool PNGWriter::deflateRow(bool last) {
    z_stream& zip = m_zip->stream;
    zip.next_in = m_filtered.data();
    zip.avail_in = uInt(m_filtered.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int status;
    uint8_t chunk[65536];
    do {
        zip.next_out = chunk;
        zip.avail_out = sizeof chunk;
        status = deflate(&zip, flush);
        m_out.insert(m_out.end(), chunk, chunk + (sizeof chunk - zip.avail_out));
    } while (zip.avail_out == 0 || (last && status == Z_OK));
    return last ? status == Z_STREAM_END : (status == Z_OK || status == Z_BUF_ERROR);
}

Data PNGWriter::finish() {
    if (m_failed || m_rowsWritten != m_height)
        return {};
    m_failed = true; // once only
    closeChunk(m_out, m_dataStart, "IDAT");
    closeChunk(m_out, openChunk(m_out), "IEND");
    return Data(std::move(m_out));
}

Data PNGWriter::encode(const BitmapImageRep& bitmap) {
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh();
    const uint8_t* pixels = bitmap.bitmapData();
    const size_t stride = size_t(bitmap.bytesPerRow());
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        const uint8_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, row + size_t(x) * 4, 4);
            if (v >> 24 != 0xff) {
                opaque = false;
                break;
            }
        }
    }
    PNGWriter writer(width, height, opaque);
    return writer.appendRows(bitmap, 0, height) ? writer.finish() : Data();
}

} // namespace platform
