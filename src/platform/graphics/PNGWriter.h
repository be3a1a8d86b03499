#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

class BitmapImageRep;

// Writes a PNG from premultiplied ARGB rows given from the top down, a band at a time, so that a large picture
// never needs to be held whole: 8-bit RGB when the writer is told every pixel is opaque, else unpremultiplied
// RGBA, with a white background colour. Each row is filtered by the row above, which turns the flat areas of maps
// into runs of zeros, and deflated at one of zlib's fast levels.
//
// With compression threads, the rows are cut into segments of half a megabyte whatever the bands given, and each
// segment is filtered and deflated on its own thread while the caller draws the next band: every segment is a
// deflate stream of its own, ended at a byte boundary by a sync flush (the last one finished), so that together
// they make one zlib stream, whose checksum is combined from the segments'. A caller that has to wait for a segment
// compresses queued ones itself meanwhile. Without threads the rows are deflated
// as one stream as they come. Either way the file does not depend on how the rows were split into bands.
class PNGWriter {
public:
    // The threads the platform offers to compress with: one fewer than the processors this process may run on,
    // at most 4; none on a single processor.
    static int automaticThreads();

    PNGWriter(int pixelsWide, int pixelsHigh, bool opaque, int threads = automaticThreads());
    ~PNGWriter();
    PNGWriter(const PNGWriter&) = delete;
    PNGWriter& operator=(const PNGWriter&) = delete;

    // Appends `rowCount` rows of the bitmap from its top row `firstRow`; the bitmap may be drawn again once this
    // returns. False when an opaque writer meets a pixel that is not (the caller starts again with an RGBA writer),
    // when rows run past the picture's height or when the compressor fails; the writer takes no more rows after that.
    bool appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount);
    // Appends the top `rowCount` rows of a band without copying them when compressing on threads: the writer holds
    // the bitmap until they are compressed, and the caller calls releaseBitmap before drawing into it again. An
    // opaque writer may learn only a band or two later that a pixel is not (the call that learns it fails).
    bool appendBand(const std::shared_ptr<const BitmapImageRep>& bitmap, int rowCount);
    // Waits until the writer reads no more rows of the bitmap (copying those a segment still waits for).
    void releaseBitmap(const BitmapImageRep& bitmap);
    // The PNG file once every row was appended; empty otherwise.
    Data finish();

    // The whole bitmap as PNG, RGB when every pixel is opaque.
    static Data encode(const BitmapImageRep& bitmap, int threads = automaticThreads());

private:
    class Buffer;
    class Deflater;
    struct Segment;
    class Pool;

    int m_width;
    int m_height;
    bool m_opaque;
    int m_threads;
    int m_rowsWritten = 0;
    bool m_failed = false;
    std::vector<uint8_t> m_out;
    size_t m_dataStart = 0;
    uint32_t m_adler = 1;
    // Without threads: the one stream and what it gave since it was last appended.
    std::unique_ptr<Deflater> m_deflater;
    std::unique_ptr<Buffer> m_compressed;
    // With threads: the segment being filled, the rows in a segment, the last row given (the row above the next
    // segment) and the pool working through full segments.
    std::unique_ptr<Segment> m_filling;
    int m_segmentRows = 0;
    std::deque<std::unique_ptr<Segment>> m_segments; // handed on, in order, not yet collected
    std::vector<std::unique_ptr<Segment>> m_spare;   // collected, their buffers kept for the next ones
    std::unique_ptr<Pool> m_pool;
    std::unique_ptr<Deflater> m_helper; // the caller's own, for the last segment and while it waits

    Deflater& helper();
    std::unique_ptr<Segment> spareSegment();
    // Adds rows to the segments, copied unless read from the bitmap held.
    bool take(const std::shared_ptr<const BitmapImageRep>& bitmap, const uint8_t* pixels, size_t stride, int rowCount);
    // Hands the full segment on (the last one is deflated here, where finish waits for it anyway).
    bool dispatch(bool last);
    // Appends compressed bytes to the file and empties them.
    void appendCompressed(Buffer& compressed);
    // Appends the compressed segments at the front that are done, in order, waiting for those beyond `keep`.
    bool collect(size_t keep);
};

} // namespace platform
