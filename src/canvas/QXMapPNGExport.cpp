#include "canvas/QXMapPNGExport.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PNGWriter.h"
#include "platform/graphics/RecordedDrawing.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A band holds about this many pixels. A cell reaching across many bands (the root's lines) is drawn once per band,
// but a larger band costs more fresh memory than it saves.
constexpr int BandPixels = 1 << 20;
// How far drawing reaches past what a cell covers (line ends, shadows): cells this near a band are drawn into it.
constexpr double BandOverlap = 64;

using CellReaches = std::vector<std::pair<QXLayoutCell*, platform::Rect>>;

// What each cell covers on the canvas: its bounds and those of its subcells, which a group reaches with the lines to
// its sub-branches.
CellReaches cellReaches(QXLayoutContext& context) {
    CellReaches cells;
    for (auto* cell : context.drawStack()) {
        platform::Rect reach = cell->convertRectToCell(cell->bounds(), nullptr);
        for (const auto& sub : cell->subcells())
            reach = reach.united(sub->convertRectToCell(sub->bounds(), nullptr));
        cells.emplace_back(cell, reach);
    }
    return cells;
}

// Pictures above this size are drawn on threads (about 256 MB of bitmap).
constexpr double ThreadedDrawingPixels = 64.0 * 1024 * 1024;

int bandRowsFor(int width, int height) {
    return std::min(height, std::max(16, BandPixels / width));
}

// The picture cut into bands, each recorded on the calling thread (cells, text layouts and the layout are touched by
// no other) and replayed on worker threads into a few bitmaps taken in turn; the bands are handed on in order, from
// the calling thread, as they are done. Without workers (one band, or one processor) each band is drawn straight
// into its bitmap.
class BandDrawing {
public:
    struct Picture {
        QXLayoutContext& context;
        const CellReaches& cells;
        const platform::Rect& canvas;
        double scale;
        int width;
        int height;
        const std::optional<platform::Color>& fill;
    };
    using Bitmap = std::shared_ptr<platform::BitmapImageRep>;

    BandDrawing(const Picture& picture, int threads) : m_picture(picture) {
        m_bandRows = bandRowsFor(picture.width, picture.height);
        const int bands = (picture.height + m_bandRows - 1) / m_bandRows;
        threads = std::clamp(threads, 0, bands - 1);
        // Each thread replays into a bitmap of its own while the encoder may still hold the two before.
        m_bitmaps.resize(size_t(std::min(bands, threads + 2)));
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { replayQueued(); });
    }

    ~BandDrawing() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }

    BandDrawing(const BandDrawing&) = delete;
    BandDrawing& operator=(const BandDrawing&) = delete;

    // Draws every band, calling `reuse` before a bitmap is drawn into again and `take` with each band and its rows
    // of the picture, top down; false as soon as `take` refuses one.
    bool draw(const std::function<void(const platform::BitmapImageRep&)>& reuse,
              const std::function<bool(const Bitmap&, int)>& take) {
        bool taken = true;
        for (int top = 0, index = 0; top < m_picture.height && taken; top += m_bandRows, ++index) {
            const int rows = std::min(m_bandRows, m_picture.height - top);
            Bitmap& bitmap = m_bitmaps[size_t(index) % m_bitmaps.size()];
            if (m_threads.empty()) {
                // One band, or one processor: drawn straight into the bitmap.
                reuse(*useBitmap(bitmap));
                std::memset(bitmap->bitmapData(), 0, size_t(bitmap->bytesPerRow()) * size_t(m_bandRows));
                bitmap->didChangeBitmapData();
                drawBand(*platform::Graphics::withBitmap(bitmap), top, rows);
                taken = take(bitmap, rows);
                continue;
            }
            auto recording = std::make_unique<platform::RecordedDrawing>(m_picture.width, m_bandRows);
            drawBand(*platform::Graphics::withRecording(*recording), top, rows);
            if (m_jobs.size() == m_bitmaps.size() && !(taken = handOn(take)))
                break;
            reuse(*useBitmap(bitmap));
            replay(std::move(recording), bitmap, rows);
            while (taken && !m_jobs.empty() && isDone(m_jobs.front()))
                taken = handOn(take);
        }
        while (!m_jobs.empty())
            taken = handOn(taken ? take : nullptr) && taken;
        return taken;
    }

private:
    struct Job {
        std::unique_ptr<platform::RecordedDrawing> recording;
        Bitmap bitmap;
        int rows;
        bool done = false;
    };

    const Bitmap& useBitmap(Bitmap& bitmap) const {
        if (!bitmap)
            bitmap = platform::BitmapImageRep::make(m_picture.width, m_bandRows);
        return bitmap;
    }

    // Draws as the top of a band the picture's rows from `top` on, `rows` of them: the layout's background and the
    // cells near.
    void drawBand(platform::Graphics& graphics, int top, int rows) const {
        const auto& [context, cells, canvas, scale, width, height, fill] = m_picture;
        graphics.setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(graphics);
        if (fill) {
            graphics.setFillColor(*fill);
            graphics.fillRect({0, 0, double(width), double(m_bandRows)});
        }
        // User space runs up from the picture's foot; the band shows its rows top to top + rows.
        graphics.translate(0, -double(height - top - m_bandRows));
        graphics.scale(scale, scale);
        graphics.translate(-canvas.origin.x, -canvas.origin.y);
        const double low = canvas.origin.y + double(height - top - rows) / scale;
        const double high = canvas.origin.y + double(height - top) / scale;
        const platform::Rect reach =
            platform::Rect{canvas.origin.x, low, canvas.size.width, high - low}.insetBy(0, -BandOverlap);
        context.drawBackgroundInRect(reach.intersection(canvas));
        for (const auto& [cell, covered] : cells)
            if (covered.intersects(reach))
                cell->display();
    }

    void replay(std::unique_ptr<platform::RecordedDrawing> recording, const Bitmap& bitmap, int rows) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(&m_jobs.emplace_back(Job{std::move(recording), bitmap, rows}));
        }
        m_wake.notify_one();
    }

    bool isDone(const Job& job) {
        std::lock_guard lock(m_mutex);
        return job.done;
    }

    // Waits for the oldest band, hands it to `take` when given and lets its recording go here, where it was made.
    bool handOn(const std::function<bool(const Bitmap&, int)>& take) {
        Job& job = m_jobs.front();
        {
            std::unique_lock lock(m_mutex);
            m_replayed.wait(lock, [&] { return job.done; });
        }
        const bool taken = take && take(job.bitmap, job.rows);
        m_jobs.pop_front();
        return taken;
    }

    void replayQueued() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            Job* job = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            job->recording->replayInto(*job->bitmap);
            lock.lock();
            job->done = true;
            m_replayed.notify_all();
        }
    }

    Picture m_picture;
    int m_bandRows = 1;
    std::vector<Bitmap> m_bitmaps;
    std::deque<Job> m_jobs; // recorded, in order, not yet handed on
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_replayed;
    std::deque<Job*> m_queue; // waiting for a thread
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace

platform::Data QXMapPNGExport::pngOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                               int width, int height, const std::optional<platform::Color>& fill) {
    // Each band is a bitmap as wide as the picture.
    if (width < 1 || height < 1 || width > platform::BitmapImageRep::MaximumSide || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    // Drawn straight into the bitmaps on this thread while the writer compresses on its own: compressing costs more
    // than drawing, and recording the bands to replay them on other threads cost a third more processor time (the
    // recordings and a fresh bitmap per thread) and, on a busy machine, more time to wait as well. Only a picture
    // of many bands, whose drawing alone would keep one thread busy for long, is drawn on threads as well.
    const bool manyBands = double(width) * height > ThreadedDrawingPixels;
    BandDrawing bands({context, cells, canvas, scale, width, height, fill},
                      manyBands ? platform::PNGWriter::automaticThreads() : 0);
    for (const bool opaque : {true, false}) {
        platform::PNGWriter writer(width, height, opaque);
        const bool written = bands.draw([&](const platform::BitmapImageRep& bitmap) { writer.releaseBitmap(bitmap); },
                                        [&](const BandDrawing::Bitmap& band, int rows) {
                                            return writer.appendBand(band, rows);
                                        });
        // An opaque writer may learn of a pixel that is not only as it finishes.
        if (platform::Data data = written ? writer.finish() : platform::Data(); !data.empty())
            return data;
    }
    return {};
}

platform::Data QXMapPNGExport::pictureOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas,
                                                   double scale, int width, int height,
                                                   platform::ImageRowWriter::Format format, double jpegQuality,
                                                   const std::optional<platform::Color>& fill) {
    if (width < 1 || height < 1 || width > platform::BitmapImageRep::MaximumSide || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    BandDrawing bands({context, cells, canvas, scale, width, height, fill}, platform::PNGWriter::automaticThreads());
    platform::ImageRowWriter writer(width, height, format, jpegQuality);
    if (!bands.draw([](const platform::BitmapImageRep&) {},
                    [&](const BandDrawing::Bitmap& band, int rows) { return writer.appendRows(*band, 0, rows); }))
        return {};
    return writer.finish();
}
