#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class BitmapImageRep;

// Writes a PNG from premultiplied ARGB rows given from the top down, a band at a time, so that a large picture
// never needs to be held whole: 8-bit RGB when the writer is told every pixel is opaque, else unpremultiplied
// RGBA, with a white background colour. Each row is filtered by the row above, which turns the flat areas of maps
// into runs of zeros, and deflated as runs only, the fastest way zlib offers.
class PNGWriter {
public:
    PNGWriter(int pixelsWide, int pixelsHigh, bool opaque);
    ~PNGWriter();
    PNGWriter(const PNGWriter&) = delete;
    PNGWriter& operator=(const PNGWriter&) = delete;

    // Appends `rowCount` rows of the bitmap from its top row `firstRow`. False when an opaque writer meets a pixel
    // that is not (the caller starts again with an RGBA writer), when rows run past the picture's height or when
    // the compressor fails; the writer takes no more rows after that.
    bool appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount);
    // The PNG file once every row was appended; empty otherwise.
    Data finish();

    // The whole bitmap as PNG, RGB when every pixel is opaque.
    static Data encode(const BitmapImageRep& bitmap);

private:
    struct Compressor;
    int m_width;
    int m_height;
    bool m_opaque;
    int m_rowsWritten = 0;
    bool m_failed = false;
    std::vector<uint8_t> m_out;
    size_t m_dataStart = 0;
    std::vector<uint8_t> m_previousSource; // the last row of the last band, to skip converting repeated rows
    std::vector<uint8_t> m_previous;       // the last row as converted
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_filtered;
    std::unique_ptr<Compressor> m_zip;

    // Converts and filters a row into m_filtered; false when an opaque writer meets a pixel that is not.
    bool convertRow(const uint8_t* source);
    bool deflateRow(bool last);
};

} // namespace platform
