#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

namespace platform {

class BitmapImageRep;

// Writes a JPEG or a TIFF from premultiplied ARGB rows given from the top down, a band at a time, so that a large
// picture never needs to be held whole; the file does not depend on how the rows were split. A JPEG shows the
// colours over white; a TIFF keeps the premultiplied alpha as associated alpha, LZW-compressed in one strip.
// An encoder's failure comes back as a false or empty result with an error; the writer then takes no more rows.
class ImageRowWriter {
public:
    enum class Format { JPEG, TIFF };

    // `jpegQuality` from 0 to 1.
    ImageRowWriter(int pixelsWide, int pixelsHigh, Format format, double jpegQuality = 0.9);
    ~ImageRowWriter();
    ImageRowWriter(const ImageRowWriter&) = delete;
    ImageRowWriter& operator=(const ImageRowWriter&) = delete;

    // Appends `rowCount` rows of the bitmap from its row `firstRow`. False when the rows are not of the picture's
    // width, run past the bitmap or the picture, or the encoder fails.
    bool appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount, Error* error = nullptr);
    // The file once every row was appended; empty otherwise.
    Data finish(Error* error = nullptr);

    // The whole bitmap as a file.
    static Data encode(const BitmapImageRep& bitmap, Format format, double jpegQuality = 0.9, Error* error = nullptr);

private:
    class JPEGEncoder;
    class TIFFEncoder;

    bool fail(const std::string& reason, Error* error);

    int m_width;
    int m_height;
    int m_rowsWritten = 0;
    bool m_failed = false;
    std::string m_failure;
    std::unique_ptr<JPEGEncoder> m_jpeg;
    std::unique_ptr<TIFFEncoder> m_tiff;
};

} // namespace platform
