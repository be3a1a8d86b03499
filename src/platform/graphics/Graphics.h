#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Shadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;
typedef struct _PangoLayout PangoLayout;

namespace platform {

class BitmapImageRep;
class CoverageCache;
class Image;

// The domain of the errors of drawing outputs, picture reading and saving.
inline constexpr const char* GraphicsErrorDomain = "PlatformGraphicsErrorDomain";

enum class CompositingOperation {
    Clear,
    Copy,
    SourceOver,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusLighter,
};

enum class ImageInterpolation { Default, None, Low, Medium, High };

// A drawing context over cairo: a bitmap, a PDF or an SVG surface. User space starts y-up with its
// origin at the bottom-left (or y-down from the top-left when flipped), one unit per point.
// One context per thread is current; the drawing methods of paths, colours and images use it.
class Graphics {
public:
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // A context drawing into the bitmap, scaled from its point size to its pixel size.
    static std::unique_ptr<Graphics> withBitmap(std::shared_ptr<BitmapImageRep> bitmap, bool flipped = false);
    // Vector output of pages of `pageSize` points; finish() completes the file or the data. A file's bytes go to a
    // temporary file beside it as they are made, renamed over it by finish(); null, with the error, when no
    // temporary file can be made there.
    static std::unique_ptr<Graphics> pdfWithFile(const std::string& path, Size pageSize, Error* error = nullptr);
    static std::unique_ptr<Graphics> pdfWithData(Size pageSize);
    static std::unique_ptr<Graphics> svgWithFile(const std::string& path, Size pageSize, Error* error = nullptr);
    static std::unique_ptr<Graphics> svgWithData(Size pageSize);
    // Ends the current page and starts the next (PDF).
    void showPage();
    // Completes the output and answers its bytes (a file's mapped); empty, with the error, when it could not be
    // written. Drawing stops.
    Data finish(Error* error = nullptr);

    // The current context of this thread; null when there is none.
    static Graphics* current();
    static void setCurrent(Graphics* graphics);
    // Saves (restores) the current context's state together with which context is current.
    static void saveGraphicsState();
    static void restoreGraphicsState();

    // Makes a context current for a scope, saving its state, and restores both afterwards.
    class CurrentScope {
    public:
        explicit CurrentScope(Graphics& graphics);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        Graphics* m_previous;
        Graphics& m_graphics;
    };

    // Saves the state of a context (the current one by default) and restores it at scope end.
    class StateGuard {
    public:
        StateGuard();
        explicit StateGuard(Graphics& graphics);
        ~StateGuard();
        StateGuard(const StateGuard&) = delete;
        StateGuard& operator=(const StateGuard&) = delete;

    private:
        Graphics* m_graphics;
    };

    void saveState();
    void restoreState();

    bool isFlipped() const { return m_flipped; }
    // Views change the orientation their text and images assume as they draw.
    void setFlipped(bool flipped) { m_flipped = flipped; }
    bool isDrawingToScreen() const { return m_drawingToScreen; }
    void setDrawingToScreen(bool screen) { m_drawingToScreen = screen; }
    // The size of the output in device pixels (bitmap) or points (PDF, SVG).
    Size deviceSize() const { return m_deviceSize; }

    // User space to the device's y-up pixel space (a 2x bitmap gives a scale of 2).
    AffineTransform currentTransform() const;
    // The device pixels a unit of user space spans, or 0 where the output keeps shapes a reader may enlarge (PDF,
    // PostScript, SVG, recordings).
    double pixelsPerUnit() const;
    // The largest share of one pixel that ink kept within a box of that size in user space can cover (1 where shapes
    // are kept at any size). Ink covering less than `UnseenCoverage` of every pixel changes none.
    double largestPixelCoverage(Size box) const;
    // The same at a known number of pixels a unit.
    static double pixelCoverage(Size box, double pixelsPerUnit) {
        return std::min(1.0, std::fabs(box.width) * pixelsPerUnit) *
               std::min(1.0, std::fabs(box.height) * pixelsPerUnit);
    }
    static constexpr double UnseenCoverage = 1.0 / 255;
    void setCurrentTransform(const AffineTransform& transform);
    void concat(const AffineTransform& transform);
    void translate(double x, double y);
    void scale(double sx, double sy);
    void rotateByDegrees(double degrees);

    void clipToPath(const BezierPath& path);
    void clipToRect(const Rect& rect);
    // The clip's bounds in user space.
    Rect clipBoundingBox() const;

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    const Color& fillColor() const;
    const Color& strokeColor() const;
    void setShouldAntialias(bool antialias);
    bool shouldAntialias() const;
    void setImageInterpolation(ImageInterpolation interpolation);
    ImageInterpolation imageInterpolation() const;
    void setCompositingOperation(CompositingOperation operation);
    CompositingOperation compositingOperation() const;
    // Global alpha applied to everything drawn.
    void setAlpha(double alpha);
    double alpha() const;
    void setShadow(const std::optional<Shadow>& shadow);
    const std::optional<Shadow>& shadow() const;

    void fillPath(const BezierPath& path);
    void strokePath(const BezierPath& path);
    void fillRect(const Rect& rect);
    // fillRect for a rectangle whose device box spans at most TinyRectSide pixels a side. In a bitmap, under an
    // unrotated transform, without clip, shadow, layer or global alpha, composited normally in a plain colour, it is
    // blended straight into the pixels with cairo's coverage and rounding: the pixels fillRect gives, but that in a
    // bitmap nothing was ever drawn into a partly covered pixel may differ by a level of 255.
    void fillTinyRect(const Rect& rect);
    static constexpr double TinyRectSide = 4;
    // The state's transform with `transforms` concatenated in turn as concat() would, held apart from the state: a
    // tiny rectangle in a cell's space is blended without saving, transforming and restoring the state around it.
    class Concatenation {
    public:
        // As pixelsPerUnit() would answer under the concatenation.
        double pixelsPerUnit() const { return m_pixelsPerUnit; }

    private:
        friend class Graphics;
        double m_xx = 1, m_yx = 0, m_xy = 0, m_yy = 1, m_x0 = 0, m_y0 = 0;
        double m_pixelsPerUnit = 0;
    };
    // None where concat() would hand cairo a transform it cannot invert, or the context has failed.
    std::optional<Concatenation> concatenated(std::span<const AffineTransform> transforms) const;
    // fillTinyRect in `colour` of a rectangle in the concatenation's space, bit for bit, the state left as it is;
    // false, with nothing drawn, where fillTinyRect would have cairo fill it: the caller then concatenates and fills.
    bool blendTinyRect(const Rect& rect, const Color& colour, const Concatenation& space);
    // Bitmap outputs: a path filled or stroked in a plain colour again exactly where it was before, under the same
    // clip and settings, is blended from the coverage kept when it was drawn the second time rather than rasterised
    // once more, and a small bitmap drawn again with the same pixels likewise (CoverageCache). Partly covered pixels
    // may differ by a level or two of 255 from drawing each time, so this is for pictures that need not match the
    // screen to the pixel, such as previews.
    void setReusesRepeatedShapes(bool reuse);

    // RGBA (0..1) of the shading at parameter t in [0, 1].
    using ShadingFunction = std::function<std::array<double, 4>(double t)>;
    void drawAxialShading(Point start, Point end, const ShadingFunction& function, bool extendStart = false,
                          bool extendEnd = false);
    void drawRadialShading(Point startCenter, double startRadius, Point endCenter, double endRadius,
                           const ShadingFunction& function, bool extendStart = false, bool extendEnd = false);
    void drawLinearGradient(Point start, Point end, const Color& startColor, const Color& endColor,
                            bool extendStart = false, bool extendEnd = false);
    void drawRadialGradient(Point startCenter, double startRadius, Point endCenter, double endRadius,
                            const Color& startColor, const Color& endColor, bool extendStart = false,
                            bool extendEnd = false);

    // Draws the part `fromRect` of the bitmap (in its points, y-up from its bottom; an empty rect
    // is the whole bitmap) into `rect`. Unless `respectFlipped`, the bitmap's bottom row lies at
    // the rect's minimum y whatever the flipping, as the platform always drew.
    void drawBitmap(const BitmapImageRep& bitmap, const Rect& rect, const Rect& fromRect,
                    CompositingOperation operation, double fraction, bool respectFlipped = false);

    // Everything drawn until the end is composited as one picture, with the alpha and shadow set
    // when the layer began.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // For the platform's own text and image code; drawing still waiting to be joined is drawn first, and the context
    // holds the state's transform and clip.
    cairo_t* cairo() const;
    // Runs a drawing operation with the state's alpha and shadow (the operation sets its source).
    void perform(const std::function<void(cairo_t*)>& draw);
    // Draws a laid-out text (for the platform's text code) in black where it sets no colour, its top-left corner at
    // `origin` and its lines running down the page whatever the flipping, clipped to `clip` unless that is empty.
    // It marks nothing outside `bounds` (user space).
    void drawLayout(PangoLayout* layout, Point origin, const Rect& clip, const Rect& bounds);

private:
    struct State;
    Graphics(cairo_surface_t* surface, Size deviceSize, double scaleX, double scaleY, bool flipped);
    static std::unique_ptr<Graphics> withStream(Size pageSize, bool svg, const std::string& path, Error* error);
    State& state();
    const State& state() const;
    void setSourceForColor(cairo_t* cr, const Color& color) const;
    void drawShadow(const std::function<void(cairo_t*)>& draw, const Shadow& shadow);
    void drawShading(cairo_t* cr, void* pattern, const ShadingFunction& function);
    struct Joined;
    // Whether drawing in this paint may wait to be joined with more of the same (vector outputs only).
    bool joins(const Color& paint) const;
    // Adds the path to the fills or strokes waiting; false when it must be drawn now.
    bool joinPath(const BezierPath& path, bool fill);
    // Adds the layout's glyphs to the text waiting; false when it must be drawn by pango.
    bool joinGlyphs(PangoLayout* layout, Point origin, const Rect& clip, const Rect& bounds);
    // Draws everything waiting to be joined, in order.
    void flushPendingStroke() const;
    // fillTinyRect's blend into the bitmap of a rectangle in the space `m` maps to the device; false, with nothing
    // drawn, where cairo is to fill the rectangle.
    bool blendTinyRect(const Rect& rect, const Color& fill, const cairo_matrix_t& m);
    // Draws the path from the coverage cache when it was drawn before; false when it is to be drawn as usual.
    bool drawRepeatedShape(const BezierPath& path, bool fill);
    // The context, brought up to date: what was blended into the bitmap's pixels marked, the transforms still
    // waiting applied. Every cairo call on it goes through here.
    cairo_t* cr() const;
    // The state's user-to-device transform as cairo gives it (identity once cairo failed).
    const cairo_matrix_t& userToDevice() const;
    // Applies a transform to the state, handing it to cairo when a drawing needs it (at once where cairo would fail).
    struct PendingTransform;
    void transformBy(const PendingTransform& change);
    // Saves cairo's state for the current state, which then restores it.
    void saveCairoState() const;
    // Ends the current state (a restore that crossed no layer).
    void popState();
    // Whether tiny rectangles may be blended straight into the bitmap's pixels (flushing it first).
    bool beginDirectPixels() const;
    void endDirectPixels() const;

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    std::shared_ptr<BitmapImageRep> m_bitmap;
    struct Output;
    std::unique_ptr<Output> m_output; // vector outputs only
    double m_baseScaleX = 1;
    double m_baseScaleY = 1;
    std::vector<size_t> m_layers; // state-stack sizes at which open transparency layers began
    Size m_deviceSize;
    bool m_flipped = false;
    bool m_drawingToScreen = false;
    bool m_finished = false;
    bool m_svg = false;
    std::vector<State> m_states;
    // Cairo's state follows the states lazily: a state saves cairo's only once something of cairo's is to change
    // within it, and transforms wait, in order, for the next drawing. Most states of a large map's preview (a cell's
    // transform around a tiny rectangle blended straight into the pixels) never reach cairo.
    mutable std::vector<PendingTransform> m_pendingTransforms;
    // While tiny rectangles are blended straight into the bitmap: its pixels, flushed once, and the box of those
    // changed since, marked dirty once cairo draws again or the drawing ends.
    struct DirectPixels {
        bool active = false;
        uint8_t* data = nullptr;
        size_t stride = 0;
        int width = 0, height = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The colour blended last and its premultiplied pixel.
        std::optional<Color> colour;
        uint32_t pixel = 0;
    };
    mutable DirectPixels m_direct;
    bool m_keepsShapes = false; // vector and recording outputs
    uint64_t m_clipCount = 0;
    // Vector outputs keep each drawing command until the page ends, at about a kilobyte a command: fills and strokes
    // of opaque plain paints wait, joined by paint, and text waits above them, its glyphs joined by font and colour,
    // as long as nothing moved ahead of another drawing overlaps it; everything waiting is drawn as a few commands.
    mutable std::unique_ptr<Joined> m_joined;
    std::unique_ptr<CoverageCache> m_coverage; // while repeated shapes are reused
};

} // namespace platform
