#pragma once

#include "platform/foundation/Data.h"

#include <memory>

namespace platform {

class BitmapImageRep;

// Writes a JPEG or a TIFF from premultiplied ARGB rows given from the top down, a band at a time, so that a large
// picture never needs to be held whole; the file does not depend on how the rows were split. A JPEG shows the
// colours over white; a TIFF keeps the premultiplied alpha as associated alpha, LZW-compressed in one strip.
class ImageRowWriter {
public:
    enum class Format { JPEG, TIFF };

    // `jpegQuality` from 0 to 1.
    ImageRowWriter(int pixelsWide, int pixelsHigh, Format format, double jpegQuality = 0.9);
    ~ImageRowWriter();
    ImageRowWriter(const ImageRowWriter&) = delete;
    ImageRowWriter& operator=(const ImageRowWriter&) = delete;

    // Appends `rowCount` rows of the bitmap from its row `firstRow`. False when the rows are not of the picture's
    // width, run past the bitmap or the picture, or the encoder fails; the writer takes no more rows after that.
    bool appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount);
    // The file once every row was appended; empty otherwise.
    Data finish();

    // The whole bitmap as a file.
    static Data encode(const BitmapImageRep& bitmap, Format format, double jpegQuality = 0.9);

private:
    class JPEGEncoder;
    class TIFFEncoder;

    int m_width;
    int m_height;
    int m_rowsWritten = 0;
    bool m_failed = false;
    std::unique_ptr<JPEGEncoder> m_jpeg;
    std::unique_ptr<TIFFEncoder> m_tiff;
};

} // namespace platform
