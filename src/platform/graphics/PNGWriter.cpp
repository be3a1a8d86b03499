#include "platform/graphics/PNGWriter.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/LargePages.h"

#include <libdeflate.h>
#include <pthread.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Filtered map rows are mostly runs of zeros, which zlib's fast levels skip through; level 2 also finds the
// repeats of glyphs and shapes, making files about a quarter smaller than runs alone at the same speed.
constexpr int Level = 2;
constexpr int Strategy = Z_DEFAULT_STRATEGY;
// The source bytes of a segment compressed on its own, and the filtered bytes deflated at once.
constexpr size_t SegmentBytes = size_t(1) << 19;
constexpr size_t BatchBytes = size_t(1) << 16;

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

// Whether every pixel of the row is opaque.
bool rowIsOpaque(const uint8_t* source, size_t width) {
    uint32_t alpha = 0xff000000;
    for (size_t x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, source + x * 4, 4);
        alpha &= v;
    }
    return alpha == 0xff000000;
}

// out = a - b byte by byte, eight bytes at a time with no borrow between them.
void subtractBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count) {
    constexpr uint64_t High = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        const uint64_t d = ((x | High) - (y & ~High)) ^ ((x ^ ~y) & High);
        std::memcpy(out + i, &d, 8);
    }
    for (; i < count; ++i)
        out[i] = uint8_t(a[i] - b[i]);
}

} // namespace

// Bytes that grow without being cleared first: what the compressor writes and the rows it reads.
class PNGWriter::Buffer {
public:
    uint8_t* data() { return m_bytes.get(); }
    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    // Room for `more` bytes past the end, returned; the size grows once they are written, with grow().
    uint8_t* reserveMore(size_t more) {
        if (m_size + more > m_capacity) {
            const size_t capacity = std::max(m_size + more, m_capacity * 2);
            auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
            if (m_size)
                std::memcpy(bytes.get(), m_bytes.get(), m_size);
            m_bytes = std::move(bytes);
            m_capacity = capacity;
        }
        return m_bytes.get() + m_size;
    }
    void grow(size_t written) { m_size += written; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class PNGWriter::Deflater {
public:
    Deflater(int width, bool opaque) : m_width(size_t(width)), m_opaque(opaque) {
        const size_t rowBytes = m_width * (opaque ? 3 : 4);
        m_open = deflateInit2(&m_stream, Level, Z_DEFLATED, -15, 8, Strategy) == Z_OK;
        m_previous.assign(rowBytes, 0);
        m_row.resize(rowBytes);
        m_lastSource.resize(m_width * 4);
        m_batch.reserveMore(BatchBytes + rowBytes + 1);
    }
    ~Deflater() {
        if (m_open)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Starts a stream whose first row is filtered by `above` (source pixels), or by zeros when there is none.
    bool begin(const uint8_t* above) {
        if (!m_open || deflateReset(&m_stream) != Z_OK)
            return false;
        m_adler = 1;
        m_length = 0;
        m_batch.clear();
        m_hasLast = above != nullptr;
        if (!above) {
            std::fill(m_previous.begin(), m_previous.end(), 0);
            return true;
        }
        std::memcpy(m_lastSource.data(), above, m_lastSource.size());
        convert(above);
        std::swap(m_previous, m_row);
        return true;
    }

    // Filters and deflates rows, appending what the compressor gives to `out`; false when an opaque stream meets
    // a pixel that is not or the compressor fails.
    bool add(const uint8_t* rows, size_t stride, int count, Buffer& out) {
        const size_t sourceBytes = m_width * 4;
        for (int y = 0; y < count; ++y) {
            const uint8_t* source = rows + size_t(y) * stride;
            const uint8_t* above = y > 0 ? source - stride : m_lastSource.data();
            uint8_t* filtered = m_batch.reserveMore(m_previous.size() + 1);
            m_batch.grow(m_previous.size() + 1);
            filtered[0] = 2; // "Up"
            if ((y > 0 || m_hasLast) && std::memcmp(source, above, sourceBytes) == 0) {
                // The row above again: "Up" leaves nothing but zeros.
                std::memset(filtered + 1, 0, m_previous.size());
            } else {
                if (!convert(source))
                    return false;
                subtractBytes(m_row.data(), m_previous.data(), filtered + 1, m_row.size());
                std::swap(m_previous, m_row);
            }
            if (m_batch.size() >= BatchBytes && !deflateBatch(Z_NO_FLUSH, out))
                return false;
        }
        if (count > 0) {
            std::memcpy(m_lastSource.data(), rows + size_t(count - 1) * stride, sourceBytes);
            m_hasLast = true;
        }
        return true;
    }

    // Ends the stream: at a byte boundary for another stream to follow, or as the last block.
    bool end(bool last, Buffer& out) { return deflateBatch(last ? Z_FINISH : Z_SYNC_FLUSH, out); }

    uint32_t adler() const { return m_adler; }
    size_t length() const { return m_length; }

private:
    size_t m_width;
    bool m_opaque;
    bool m_open = false;
    z_stream m_stream{};
    uint32_t m_adler = 1;
    size_t m_length = 0;
    bool m_hasLast = false;
    std::vector<uint8_t> m_lastSource; // the last row given, to skip converting a repeated row
    std::vector<uint8_t> m_previous;   // that row as converted
    std::vector<uint8_t> m_row;
    Buffer m_batch; // filtered rows waiting for the compressor

    // Converts a row into m_row; false when an opaque stream meets a pixel that is not.
    bool convert(const uint8_t* source) {
        uint8_t* p = m_row.data();
        const size_t width = m_width;
        if (m_opaque) {
            uint32_t alpha = 0xff000000;
            for (size_t x = 0; x < width; ++x, p += 3) {
                uint32_t v;
                std::memcpy(&v, source + x * 4, 4);
                alpha &= v;
                p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v);
            }
            return alpha == 0xff000000;
        }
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
        return true;
    }

    bool deflateBatch(int flush, Buffer& out) {
        // libdeflate sums with the widest vectors the processor has: several times faster than zlib here.
        m_adler = libdeflate_adler32(m_adler, m_batch.data(), m_batch.size());
        m_length += m_batch.size();
        m_stream.next_in = m_batch.data();
        m_stream.avail_in = uInt(m_batch.size());
        int status;
        do {
            const size_t room = std::max<size_t>(65536, m_batch.size() / 4);
            m_stream.next_out = out.reserveMore(room);
            m_stream.avail_out = uInt(room);
            status = deflate(&m_stream, flush);
            out.grow(room - m_stream.avail_out);
        } while (m_stream.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
        m_batch.clear();
        return flush == Z_FINISH ? status == Z_STREAM_END : (status == Z_OK || status == Z_BUF_ERROR);
    }
};

// Rows of the caller's bands, with the row above the first, and what compressing them gave. A piece of rows is
// either copied into `rows` or read where it lies in a bitmap the writer holds until the segment is collected.
struct PNGWriter::Segment {
    struct Piece {
        std::shared_ptr<const BitmapImageRep> bitmap; // null: the rows were copied, from `offset` on
        const uint8_t* data = nullptr;
        size_t offset = 0;
        size_t stride = 0;
        int count = 0;
    };
    std::vector<uint8_t> above;
    std::vector<uint8_t> rows;
    std::vector<Piece> pieces;
    int rowCount = 0;
    bool last = false;
    Buffer compressed;
    uint32_t adler = 1;
    size_t length = 0;
    bool ok = false;
    bool done = false; // guarded by the pool's mutex once handed to the pool

    const uint8_t* start(const Piece& piece) const { return piece.bitmap ? piece.data : rows.data() + piece.offset; }
    // The piece's rows copied, so that its bitmap may be drawn again.
    void copyPiece(Piece& piece, size_t sourceBytes) {
        const size_t offset = rows.size();
        for (int y = 0; y < piece.count; ++y)
            rows.insert(rows.end(), piece.data + size_t(y) * piece.stride,
                        piece.data + size_t(y) * piece.stride + sourceBytes);
        piece = {nullptr, nullptr, offset, sourceBytes, piece.count};
    }
    const uint8_t* lastRow() const {
        const Piece& piece = pieces.back();
        return start(piece) + size_t(piece.count - 1) * piece.stride;
    }

    void compress(Deflater& deflater) {
        ok = deflater.begin(above.empty() ? nullptr : above.data());
        for (const auto& piece : pieces)
            ok = ok && deflater.add(start(piece), piece.stride, piece.count, compressed);
        ok = ok && deflater.end(last, compressed);
        adler = deflater.adler();
        length = deflater.length();
    }
};

// Threads compressing segments in the order handed to them.
class PNGWriter::Pool {
public:
    Pool(int threads, int width, bool opaque) {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, width, opaque] { run(width, opaque); });
    }
    ~Pool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void submit(Segment* segment) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(segment);
        }
        m_work.notify_one();
    }
    bool isDone(const Segment& segment) {
        std::lock_guard lock(m_mutex);
        return segment.done;
    }
    // Waits until the segment is compressed, compressing those still queued with `helper` meanwhile: a caller that
    // draws faster than the threads compress lends them its time instead of sleeping.
    void wait(const Segment& segment, Deflater& helper) {
        std::unique_lock lock(m_mutex);
        while (!segment.done) {
            if (m_queue.empty()) {
                m_finished.wait(lock);
                continue;
            }
            Segment* next = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            next->compress(helper);
            lock.lock();
            next->done = true;
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::deque<Segment*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;

    void run(int width, bool opaque) {
        // A batch thread does not take the processor from the caller when woken: the caller draws the rows these
        // threads compress, and it is the one the whole picture waits for.
        const sched_param parameters{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
        Deflater deflater(width, opaque);
        for (;;) {
            Segment* segment;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                segment = m_queue.front();
                m_queue.pop_front();
            }
            segment->compress(deflater);
            {
                std::lock_guard lock(m_mutex);
                segment->done = true;
            }
            m_finished.notify_all();
        }
    }
};

int PNGWriter::automaticThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof set, &set) == 0
                               ? CPU_COUNT(&set)
                               : int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(processors - 1, 0, 4);
}

PNGWriter::PNGWriter(int pixelsWide, int pixelsHigh, bool opaque, int threads)
    : m_width(pixelsWide), m_height(pixelsHigh), m_opaque(opaque), m_threads(std::max(0, threads)) {
    if (m_width < 1 || m_height < 1) {
        m_failed = true;
        return;
    }
    const size_t rowBytes = size_t(m_width) * (opaque ? 3 : 4);
    m_out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Runs of zeros deflate to a small part of the raw rows; the buffer grows if a picture is busier.
    m_out.reserve(64 + (rowBytes + 1) * size_t(m_height) / 8);
    adviseLargePages(m_out.data(), m_out.capacity());
    size_t start = openChunk(m_out);
    appendUInt32BE(m_out, uint32_t(m_width));
    appendUInt32BE(m_out, uint32_t(m_height));
    const uint8_t header[] = {8, uint8_t(opaque ? 2 : 6), 0, 0, 0};
    m_out.insert(m_out.end(), header, header + 5);
    closeChunk(m_out, start, "IHDR");
    // White as the background: one 16-bit sample for each of red, green and blue, with or without alpha.
    start = openChunk(m_out);
    for (int i = 0; i < 3; ++i)
        m_out.insert(m_out.end(), {0, 0xff});
    closeChunk(m_out, start, "bKGD");
    m_dataStart = openChunk(m_out);
    // The zlib header: deflate with a 32K window, fast compression.
    m_out.insert(m_out.end(), {0x78, 0x5e});
    m_adler = uint32_t(adler32(0, nullptr, 0));
    if (m_threads == 0) {
        m_deflater = std::make_unique<Deflater>(m_width, opaque);
        m_compressed = std::make_unique<Buffer>();
        m_failed = !m_deflater->begin(nullptr);
    } else {
        m_segmentRows = int(std::clamp<size_t>(SegmentBytes / (size_t(m_width) * 4), 1, size_t(m_height)));
        m_filling = spareSegment();
    }
}

PNGWriter::~PNGWriter() = default;

bool PNGWriter::appendRows(const BitmapImageRep& bitmap, int firstRow, int rowCount) {
    if (m_failed || bitmap.pixelsWide() != m_width || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > bitmap.pixelsHigh() || m_rowsWritten + rowCount > m_height) {
        m_failed = true;
        return false;
    }
    const uint8_t* pixels = bitmap.bitmapData() + size_t(firstRow) * size_t(bitmap.bytesPerRow());
    const size_t stride = size_t(bitmap.bytesPerRow());
    if (m_deflater) {
        m_rowsWritten += rowCount;
        m_failed = !m_deflater->add(pixels, stride, rowCount, *m_compressed);
        appendCompressed(*m_compressed);
        return !m_failed;
    }
    for (int y = 0; y < rowCount; ++y)
        if (m_opaque && !rowIsOpaque(pixels + size_t(y) * stride, size_t(m_width))) {
            m_failed = true;
            return false;
        }
    return take(nullptr, pixels, stride, rowCount);
}

bool PNGWriter::appendBand(const std::shared_ptr<const BitmapImageRep>& bitmap, int rowCount) {
    if (bitmap && m_deflater)
        return appendRows(*bitmap, 0, rowCount);
    if (m_failed || !bitmap || bitmap->pixelsWide() != m_width || rowCount < 0 || rowCount > bitmap->pixelsHigh() ||
        m_rowsWritten + rowCount > m_height) {
        m_failed = true;
        return false;
    }
    return take(bitmap, bitmap->bitmapData(), size_t(bitmap->bytesPerRow()), rowCount);
}

bool PNGWriter::take(const std::shared_ptr<const BitmapImageRep>& bitmap, const uint8_t* pixels, size_t stride,
                     int rowCount) {
    const size_t sourceBytes = size_t(m_width) * 4;
    for (int y = 0; y < rowCount;) {
        const int count = std::min(rowCount - y, m_segmentRows - m_filling->rowCount);
        Segment::Piece piece{bitmap, pixels + size_t(y) * stride, 0, stride, count};
        if (!bitmap) {
            if (m_filling->rows.empty())
                m_filling->rows.reserve(sourceBytes * size_t(m_segmentRows));
            m_filling->copyPiece(piece, sourceBytes);
        }
        m_filling->pieces.push_back(std::move(piece));
        y += count;
        m_filling->rowCount += count;
        m_rowsWritten += count;
        if ((m_filling->rowCount == m_segmentRows || m_rowsWritten == m_height) && !dispatch(m_rowsWritten == m_height)) {
            m_failed = true;
            return false;
        }
    }
    return true;
}

void PNGWriter::releaseBitmap(const BitmapImageRep& bitmap) {
    auto holds = [&](const Segment& segment) {
        return std::any_of(segment.pieces.begin(), segment.pieces.end(),
                           [&](const Segment::Piece& piece) { return piece.bitmap.get() == &bitmap; });
    };
    while (!m_segments.empty() && std::any_of(m_segments.begin(), m_segments.end(),
                                              [&](const auto& segment) { return holds(*segment); }))
        if (!collect(m_segments.size() - 1)) {
            m_failed = true;
            break;
        }
    if (m_filling)
        for (auto& piece : m_filling->pieces)
            if (piece.bitmap.get() == &bitmap)
                m_filling->copyPiece(piece, size_t(m_width) * 4);
}

bool PNGWriter::dispatch(bool last) {
    auto segment = std::move(m_filling);
    segment->last = last;
    if (!last) {
        m_filling = spareSegment();
        const uint8_t* above = segment->lastRow();
        m_filling->above.assign(above, above + size_t(m_width) * 4);
    }
    if (last) {
        segment->compress(helper());
        segment->done = true;
        m_segments.push_back(std::move(segment));
        return true;
    }
    if (!m_pool)
        m_pool = std::make_unique<Pool>(m_threads, m_width, m_opaque);
    // Copied segments waiting beyond one per thread hold the caller back, so memory stays bounded; rows read where
    // they lie wait with their bitmap, which the caller releases before drawing into it again.
    const bool copied = segment->pieces.back().bitmap == nullptr;
    m_pool->submit(segment.get());
    m_segments.push_back(std::move(segment));
    return collect(copied ? size_t(m_threads + 1) : m_segments.size());
}

PNGWriter::Deflater& PNGWriter::helper() {
    if (!m_helper)
        m_helper = std::make_unique<Deflater>(m_width, m_opaque);
    return *m_helper;
}

std::unique_ptr<PNGWriter::Segment> PNGWriter::spareSegment() {
    if (m_spare.empty())
        return std::make_unique<Segment>();
    auto segment = std::move(m_spare.back());
    m_spare.pop_back();
    segment->above.clear();
    segment->rows.clear();
    segment->pieces.clear();
    segment->rowCount = 0;
    segment->last = false;
    segment->compressed.clear();
    segment->ok = segment->done = false;
    return segment;
}

void PNGWriter::appendCompressed(Buffer& compressed) {
    m_out.insert(m_out.end(), compressed.data(), compressed.data() + compressed.size());
    compressed.clear();
}

bool PNGWriter::collect(size_t keep) {
    while (!m_segments.empty()) {
        Segment& segment = *m_segments.front();
        if (m_pool && !m_pool->isDone(segment)) {
            if (m_segments.size() <= keep)
                return true;
            m_pool->wait(segment, helper());
        }
        if (!segment.ok)
            return false;
        appendCompressed(segment.compressed);
        m_adler = uint32_t(adler32_combine(m_adler, segment.adler, z_off_t(segment.length)));
        // Its buffers serve a later segment: fresh memory costs more than the copying itself.
        segment.pieces.clear();
        m_spare.push_back(std::move(m_segments.front()));
        m_segments.pop_front();
    }
    return true;
}

Data PNGWriter::finish() {
    if (m_failed || m_rowsWritten != m_height)
        return {};
    m_failed = true; // once only
    if (m_deflater) {
        if (!m_deflater->end(true, *m_compressed))
            return {};
        appendCompressed(*m_compressed);
        m_adler = m_deflater->adler();
    } else if (!collect(0)) {
        return {};
    }
    appendUInt32BE(m_out, m_adler);
    closeChunk(m_out, m_dataStart, "IDAT");
    closeChunk(m_out, openChunk(m_out), "IEND");
    return Data(std::move(m_out));
}

Data PNGWriter::encode(const BitmapImageRep& bitmap, int threads) {
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh();
    const uint8_t* pixels = bitmap.bitmapData();
    const size_t stride = size_t(bitmap.bytesPerRow());
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y)
        opaque = rowIsOpaque(pixels + size_t(y) * stride, size_t(width));
    PNGWriter writer(width, height, opaque, threads);
    // The bitmap outlives the writer: its rows are read where they lie.
    const std::shared_ptr<const BitmapImageRep> held(std::shared_ptr<void>(), &bitmap);
    return writer.appendBand(held, height) ? writer.finish() : Data();
}

} // namespace platform
