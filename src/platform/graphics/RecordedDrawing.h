#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class BitmapImageRep;

// Drawing recorded for a bitmap of a given pixel size (through Graphics::withRecording) and replayed into such a
// bitmap later. Recording, and destroying the recording, belong to one thread; once no context draws into it, the
// recording may be replayed on another thread while that thread records others.
class RecordedDrawing {
public:
    RecordedDrawing(int pixelsWide, int pixelsHigh);
    ~RecordedDrawing();
    RecordedDrawing(const RecordedDrawing&) = delete;
    RecordedDrawing& operator=(const RecordedDrawing&) = delete;

    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    // Replaces the bitmap's pixels from its top-left corner by the drawing (clear where nothing was drawn): the same
    // pixels as drawing into the cleared bitmap directly.
    void replayInto(BitmapImageRep& bitmap) const;
    // For the drawing code: the cairo recording surface.
    cairo_surface_t* surface() const { return m_surface; }

private:
    int m_pixelsWide;
    int m_pixelsHigh;
    cairo_surface_t* m_surface;
};

} // namespace platform
