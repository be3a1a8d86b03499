/*
 * Turns bands of 32-bit premultiplied pixels into the bytes of a JPEG or a TIFF. The constructor
 * sets up one of two encoders; appendRows checks a band against the bitmap and the picture, then
 * hands it over row by row, and the encoder repacks each row into its own buffer before the
 * library reads it. finish gives the file once the row count equals the height. libjpeg's errors
 * jump back into the encoder and come out as false. Failures pass through fail(), which is final:
 * the first reason recorded is the one later calls report.
 */
#include "platform/graphics/ImageRowWriter.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TIFFFile.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// libjpeg reports an error through error_exit, which must not return. Ours jumps back to the encoder call that
// met it, as libjpeg documents: an exception may not unwind through libjpeg's C frames, and the calls that set the
// landing hold nothing with a destructor. libjpeg's own structures can then only be destroyed.
struct JPEGErrorManager {
    jpeg_error_mgr manager; // first: libjpeg sees only this part
    std::jmp_buf landing;
    char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, because the landing only returns false and the writer
// asks for message() afterwards.
[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->landing, 1);
}

void jpegOutputMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    log(std::string("JPEG: ") + message);
}

// The compressed bytes, in a buffer the encoder owns (malloc'd: libjpeg's callbacks must not throw).
struct JPEGDestination {
    jpeg_destination_mgr manager; // first: libjpeg sees only this part
    JOCTET* bytes = nullptr;
    size_t capacity = 0;
};

// Makes room for more bytes; libjpeg writes a byte before it asks for room, so there is always some.
void jpegGrow(j_compress_ptr info, size_t capacity) {
    auto* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    // When realloc fails the old block stays valid and still belongs to the destination, so the
    // encoder's destructor frees it.
    auto* bytes = static_cast<JOCTET*>(std::realloc(destination->bytes, capacity));
    if (!bytes)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    // Writing resumes where the full buffer ended: growing from 65536 to 131072 keeps the first
    // 65536 bytes and leaves 65536 free.
    destination->manager.next_output_byte = bytes + destination->capacity;
    destination->manager.free_in_buffer = capacity - destination->capacity;
    destination->bytes = bytes;
    destination->capacity = capacity;
}

// jpeg_start_compress calls this, so a failed allocation lands in start() and shows as an encoder
// that did not start.
void jpegInitDestination(j_compress_ptr info) {
    if (reinterpret_cast<JPEGDestination*>(info->dest)->capacity == 0)
        jpegGrow(info, 64 * 1024);
}

// Called when the whole buffer is full.
boolean jpegEmptyOutputBuffer(j_compress_ptr info) {
    jpegGrow(info, reinterpret_cast<JPEGDestination*>(info->dest)->capacity * 2);
    // TRUE says that room was made; FALSE would suspend the compressor and the row would not be
    // taken.
    return TRUE;
}

void jpegTermDestination(j_compress_ptr) {}

} // namespace

class ImageRowWriter::JPEGEncoder {
public:
    JPEGEncoder(int width, int height, double quality) : m_row(size_t(width) * 3) {
        // jpeg_std_error fills in every handler, so ours are set after it, and before start(),
        // whose first libjpeg call can already fail.
        m_info.err = jpeg_std_error(&m_errors.manager);
        m_errors.manager.error_exit = jpegErrorExit;
        m_errors.manager.output_message = jpegOutputMessage;
        m_destination.manager.init_destination = jpegInitDestination;
        m_destination.manager.empty_output_buffer = jpegEmptyOutputBuffer;
        m_destination.manager.term_destination = jpegTermDestination;
        // Rounding matters: 0.29 * 100 is slightly below 29 in floating point and would truncate
        // to 28.
        m_started = start(JDIMENSION(width), JDIMENSION(height), int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    }
    ~JPEGEncoder() {
        // Also valid after a failed start, as m_info begins zeroed. libjpeg does not own the
        // output buffer, so it is freed separately.
        jpeg_destroy_compress(&m_info);
        std::free(m_destination.bytes);
    }
    JPEGEncoder(const JPEGEncoder&) = delete;
    JPEGEncoder& operator=(const JPEGEncoder&) = delete;

    bool started() const { return m_started; }
    std::string message() const { return m_errors.message; }

    bool addRow(const uint8_t* source) {
        for (size_t x = 0; x < m_row.size() / 3; ++x) {
            // Premultiplied colour over white.
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            // Half-transparent red, alpha 128 and red 128, gives white 127 and the pixel 255, 127,
            // 127. The sums fit a byte as long as no colour exceeds its alpha, which premultiplied
            // pixels guarantee.
            const uint32_t white = 255 - (v >> 24);
            m_row[x * 3] = uint8_t(((v >> 16) & 0xff) + white);
            m_row[x * 3 + 1] = uint8_t(((v >> 8) & 0xff) + white);
            m_row[x * 3 + 2] = uint8_t((v & 0xff) + white);
        }
        return writeRow();
    }
    Data finish() {
        if (!finishCompress())
            return {};
        // What is not free was written: a capacity of 131072 with 31072 free gives 100000 bytes.
        return Data(m_destination.bytes, m_destination.capacity - m_destination.manager.free_in_buffer);
    }

private:
    // These three run libjpeg under the error manager's landing (see JPEGErrorManager).
    bool start(JDIMENSION width, JDIMENSION height, int quality) {
        // Each of the three sets the landing anew, since a jump is valid only while the function
        // that called setjmp is still running.
        if (setjmp(m_errors.landing))
            return false;
        jpeg_create_compress(&m_info);
        // Set after jpeg_create_compress, which clears the structure except for its error manager,
        // and before jpeg_start_compress, which uses it.
        m_info.dest = &m_destination.manager;
        m_info.image_width = width;
        m_info.image_height = height;
        m_info.input_components = 3;
        m_info.in_color_space = JCS_RGB;
        // Reads the input colour space, so that comes first; it also resets the quality, so that
        // comes after.
        jpeg_set_defaults(&m_info);
        jpeg_set_quality(&m_info, quality, TRUE);
        jpeg_start_compress(&m_info, TRUE);
        return true;
    }
    bool writeRow() {
        if (setjmp(m_errors.landing))
            return false;
        JSAMPROW rows[1] = {m_row.data()};
        return jpeg_write_scanlines(&m_info, rows, 1) == 1;
    }
    bool finishCompress() {
        if (setjmp(m_errors.landing))
            return false;
        jpeg_finish_compress(&m_info);
        return true;
    }

    jpeg_compress_struct m_info{};
    JPEGErrorManager m_errors{};
    JPEGDestination m_destination{};
    std::vector<uint8_t> m_row;
    bool m_started = false;
};

class ImageRowWriter::TIFFEncoder {
public:
    TIFFEncoder(int width, int height) : m_file(TIFFFile::forWriting()), m_row(size_t(width) * 4) {
        TIFF* tif = m_file->handle();
        if (!tif)
            return;
        // RGB explains three of the four samples. The fourth is declared as alpha already
        // multiplied into the colours, so addRow need not divide.
        uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    }

    bool isOpen() const { return m_file->handle() != nullptr; }
    std::string message() const { return m_file->errorText(); }

    bool addRow(const uint8_t* source, uint32_t y) {
        for (size_t x = 0; x < m_row.size() / 4; ++x) {
            uint32_t v;
            std::memcpy(&v, source + x * 4, 4);
            uint8_t* p = m_row.data() + x * 4;
            // The word 0x80402010 becomes the bytes 40 20 10 80: red, green, blue, alpha.
            p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = uint8_t(v >> 24);
        }
        // Rows of a compressed strip must be written in order, which the writer's count of rows
        // from 0 provides.
        return TIFFWriteScanline(m_file->handle(), m_row.data(), y, 0) == 1;
    }
    Data finish() { return m_file->close(); }

private:
    std::unique_ptr<TIFFFile> m_file;
    std::vector<uint8_t> m_row;
};

ImageRowWriter::ImageRowWriter(int pixelsWide, int pixelsHigh, Format format, double jpegQuality)
    : m_width(pixelsWide), m_height(pixelsHigh) {
    // Neither encoder exists after this return; m_failed keeps the other methods from reaching for
    // one.
    if (m_width < 1 || m_height < 1) {
        fail("The picture has no pixels.", nullptr);
        return;
    }
    if (format == Format::JPEG) {
        m_jpeg = std::make_unique<JPEGEncoder>(m_width, m_height, jpegQuality);
        if (!m_jpeg->started())
            fail(m_jpeg->message(), nullptr);
    } else {
        m_tiff = std::make_unique<TIFFEncoder>(m_width, m_height);
        if (!m_tiff->isOpen())
            fail(m_tiff->message(), nullptr);
    }
}

ImageRowWriter::~ImageRowWriter() = default;

// An empty reason repeats the recorded one, or a general text if there is none. Returns false so
// that callers can return it directly.
bool ImageRowWriter::fail(const std::string& reason, Error* error) {
    m_failed = true;
    if (m_failure.empty())
        m_failure = reason.empty() ? "The encoder failed." : reason;
    setError(error, Error(GraphicsErrorDomain, 512, "The picture could not be encoded.", m_failure));
    return false;
}

bool ImageRowWriter::appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount, Error* error) {
    if (m_failed)
        return fail({}, error);
    // Checked before any row is encoded: with 90 of 100 rows written, a band of 20 is refused
    // whole, and the writer is finished with. Zero rows are accepted and write nothing.
    if (bitmap.pixelsWide() != m_width || firstRow < 0 || rowCount < 0 || firstRow + rowCount > bitmap.pixelsHigh() ||
        m_rowsWritten + rowCount > m_height)
        return fail("The rows do not fit the picture.", error);
    const uint8_t* pixels = bitmap.bitmapData();
    if (!pixels)
        return fail("The bitmap is too large to hold pixels.", error);
    const size_t stride = size_t(bitmap.bytesPerRow());
    // y counts rows in the bitmap, m_rowsWritten rows in the picture; they differ once a second
    // band arrives.
    for (int y = firstRow; y < firstRow + rowCount; ++y, ++m_rowsWritten) {
        const uint8_t* row = pixels + size_t(y) * stride;
        if (m_jpeg ? !m_jpeg->addRow(row) : !m_tiff->addRow(row, uint32_t(m_rowsWritten)))
            return fail(m_jpeg ? m_jpeg->message() : m_tiff->message(), error);
    }
    return true;
}

Data ImageRowWriter::finish(Error* error) {
    if (m_failed) {
        fail({}, error);
        return {};
    }
    // Asking too early is final too: the missing rows can no longer be appended.
    if (m_rowsWritten != m_height) {
        fail("The picture is missing rows.", error);
        return {};
    }
    Data data = m_jpeg ? m_jpeg->finish() : m_tiff->finish();
    if (data.empty()) {
        fail(m_jpeg ? m_jpeg->message() : m_tiff->message(), error);
        return {};
    }
    // Once only.
    m_failed = true;
    m_failure = "The picture was already finished.";
    return data;
}

Data ImageRowWriter::encode(const BitmapImageRep& bitmap, Format format, double jpegQuality, Error* error) {
    // A failed constructor needs no check here, as appendRows reports its reason.
    ImageRowWriter writer(bitmap.pixelsWide(), bitmap.pixelsHigh(), format, jpegQuality);
    return writer.appendRows(bitmap, 0, bitmap.pixelsHigh(), error) ? writer.finish(error) : Data();
}

} // namespace platform
