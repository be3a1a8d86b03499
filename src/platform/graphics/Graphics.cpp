#include "platform/graphics/Graphics.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordedDrawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace platform {

using namespace cairo_support;

struct Graphics::State {
    Color fill;
    Color stroke;
    bool antialias = true;
    ImageInterpolation interpolation = ImageInterpolation::Default;
    CompositingOperation operation = CompositingOperation::SourceOver;
    double alpha = 1;
    std::optional<Shadow> shadow;
    size_t layerDepth = 0; // transparency layers open when this state was saved
    uint64_t clip = 0;     // which clip is set: 0 none, else the count of clips set when it was
};

namespace {
// A rectangle in device space.
struct DeviceBox {
    double x0, y0, x1, y1;
};
} // namespace

// Drawing of a vector output waiting to be joined. Each batch holds the fills (or strokes) of one paint in a scratch
// context's path, in device space; the batches are drawn in the order they began, then the text layer. A drawing
// joins a batch begun earlier only where it overlaps nothing drawn into a later batch or the layer (nor, for a fill,
// another fill of its batch, whose winding would change), so every overlap keeps its order.
struct Graphics::Joined {
    static constexpr uint32_t kText = UINT32_MAX;
    static constexpr double kCell = 128;        // device units of a grid cell
    static constexpr int64_t kLargeCells = 64;  // a drawing over more grid cells is listed apart
    static constexpr size_t kMaxBatches = 32;
    static constexpr size_t kMaxLarge = 256;
    // cairo writes a layer out as one form, built whole in memory: texts are layered in runs of this many.
    static constexpr size_t kMaxTexts = 256;

    struct Batch {
        bool fill = true;
        Color color;
        cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
        BezierPath attributes;  // line attributes of strokes
        cairo_matrix_t linear{}; // the user-to-device transform of strokes, without translation
        ContextPtr path;
    };
    struct Entry {
        float x0, y0, x1, y1;
        uint32_t batch;
    };
    using Box = DeviceBox;

    std::vector<Batch> batches;
    std::unordered_map<uint64_t, std::vector<Entry>> grid;
    std::vector<Entry> large;
    size_t texts = 0;
    SurfacePtr scratch;
    SurfacePtr textSurface;
    ContextPtr text;

    bool empty() const { return batches.empty() && !text; }

    static int64_t cellOf(double v) { return int64_t(std::floor(v / kCell)); }
    static uint64_t key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }
    static bool isLarge(const Box& b) {
        return (cellOf(b.x1) - cellOf(b.x0) + 1) * (cellOf(b.y1) - cellOf(b.y0) + 1) > kLargeCells;
    }
    static bool meets(const Entry& e, const Box& b) { return e.x0 <= b.x1 && b.x0 <= e.x1 && e.y0 <= b.y1 && b.y0 <= e.y1; }

    // Whether the box overlaps a drawing of a batch from `first` on (text counting as after every batch).
    bool overlaps(const Box& b, uint32_t first) const {
        if (isLarge(b))
            return first < batches.size() || texts > 0;
        auto hit = [&](const Entry& e) { return e.batch >= first && meets(e, b); };
        if (std::any_of(large.begin(), large.end(), hit))
            return true;
        for (int64_t y = cellOf(b.y0); y <= cellOf(b.y1); ++y)
            for (int64_t x = cellOf(b.x0); x <= cellOf(b.x1); ++x)
                if (auto found = grid.find(key(x, y)); found != grid.end())
                    if (std::any_of(found->second.begin(), found->second.end(), hit))
                        return true;
        return false;
    }

    void add(const Box& b, uint32_t batch) {
        // Outward rounding keeps the float box around the drawing.
        Entry e{std::nextafter(float(b.x0), -INFINITY), std::nextafter(float(b.y0), -INFINITY),
                std::nextafter(float(b.x1), INFINITY), std::nextafter(float(b.y1), INFINITY), batch};
        if (isLarge(b)) {
            large.push_back(e);
            return;
        }
        for (int64_t y = cellOf(b.y0); y <= cellOf(b.y1); ++y)
            for (int64_t x = cellOf(b.x0); x <= cellOf(b.x1); ++x)
                grid[key(x, y)].push_back(e);
    }

    bool full() const { return batches.size() >= kMaxBatches || large.size() >= kMaxLarge; }
};

namespace {

thread_local Graphics* t_current = nullptr;
thread_local std::vector<Graphics*> t_savedCurrent;

cairo_operator_t cairoOperator(CompositingOperation op) {
    switch (op) {
    case CompositingOperation::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case CompositingOperation::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case CompositingOperation::SourceOver:
        return CAIRO_OPERATOR_OVER;
    case CompositingOperation::SourceIn:
        return CAIRO_OPERATOR_IN;
    case CompositingOperation::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case CompositingOperation::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case CompositingOperation::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case CompositingOperation::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case CompositingOperation::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case CompositingOperation::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case CompositingOperation::XOR:
        return CAIRO_OPERATOR_XOR;
    case CompositingOperation::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_filter_t cairoFilter(ImageInterpolation interpolation) {
    switch (interpolation) {
    case ImageInterpolation::None:
        return CAIRO_FILTER_NEAREST;
    case ImageInterpolation::Low:
        return CAIRO_FILTER_FAST;
    case ImageInterpolation::Medium:
        return CAIRO_FILTER_GOOD;
    case ImageInterpolation::High:
        return CAIRO_FILTER_BEST;
    case ImageInterpolation::Default:
        return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
}

// Three box blurs approximate a Gaussian of standard deviation sigma (over an 8-bit alpha plane).
void blurAlpha(uint8_t* data, int width, int height, int stride, double sigma) {
    if (sigma <= 0)
        return;
    int radius = std::max(1, int(std::lround((std::sqrt(12 * sigma * sigma / 3 + 1) - 1) / 2)));
    std::vector<uint8_t> line(size_t(std::max(width, height)));
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < length; ++k)
                line[size_t(k)] = at(i, k);
            int sum = 0;
            for (int k = -radius - 1; k < radius; ++k)
                sum += (k >= 0 && k < length) ? line[size_t(k)] : 0;
            for (int k = 0; k < length; ++k) {
                int add = k + radius, drop = k - radius - 1;
                sum += add < length ? line[size_t(add)] : 0;
                sum -= drop >= 0 ? line[size_t(drop)] : 0;
                at(i, k) = uint8_t(sum / (2 * radius + 1));
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) -> uint8_t& { return data[size_t(y) * size_t(stride) + size_t(x)]; });
        pass(width, height, [&](int x, int y) -> uint8_t& { return data[size_t(y) * size_t(stride) + size_t(x)]; });
    }
}

} // namespace

// Where the bytes of a vector output go: straight into the file being written, or into pieces held until finish()
// joins them, so the output is never copied whole while it grows.
struct Graphics::Output {
    static constexpr size_t kPiece = size_t(1) << 20;
    std::unique_ptr<AtomicFile::Writer> file;
    std::string path;
    std::vector<std::vector<uint8_t>> pieces;
    Data data; // what finish() gave

    static cairo_status_t write(void* closure, const unsigned char* bytes, unsigned int length) {
        auto* output = static_cast<Output*>(closure);
        if (output->file)
            return output->file->append({bytes, length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
        while (length > 0) {
            if (output->pieces.empty() || output->pieces.back().size() == kPiece) {
                output->pieces.emplace_back();
                output->pieces.back().reserve(kPiece);
            }
            auto& piece = output->pieces.back();
            const size_t taken = std::min<size_t>(length, kPiece - piece.size());
            piece.insert(piece.end(), bytes, bytes + taken);
            bytes += taken;
            length -= unsigned(taken);
        }
        return CAIRO_STATUS_SUCCESS;
    }

    // The pieces as one block, each let go once copied.
    Data joined() {
        size_t total = 0;
        for (const auto& piece : pieces)
            total += piece.size();
        std::vector<uint8_t> bytes;
        bytes.reserve(total);
        for (auto& piece : pieces) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            std::vector<uint8_t>().swap(piece);
        }
        pieces.clear();
        return Data(std::move(bytes));
    }
};

Graphics::Graphics(cairo_surface_t* surface, Size deviceSize, double scaleX, double scaleY, bool flipped)
    : m_surface(surface), m_cr(cairo_create(surface)), m_deviceSize(deviceSize), m_flipped(flipped) {
    m_baseScaleX = scaleX;
    m_baseScaleY = scaleY;
    cairo_matrix_t base;
    if (flipped)
        cairo_matrix_init(&base, scaleX, 0, 0, scaleY, 0, 0);
    else
        cairo_matrix_init(&base, scaleX, 0, 0, -scaleY, 0, deviceSize.height);
    cairo_set_matrix(m_cr, &base);
    m_states.emplace_back();
}

Graphics::~Graphics() {
    if (t_current == this)
        t_current = nullptr;
    std::replace(t_savedCurrent.begin(), t_savedCurrent.end(), this, static_cast<Graphics*>(nullptr));
    if (!m_finished)
        finish();
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

std::unique_ptr<Graphics> Graphics::withBitmap(std::shared_ptr<BitmapImageRep> bitmap, bool flipped) {
    Size points = bitmap->size();
    double sx = points.width > 0 ? bitmap->pixelsWide() / points.width : 1;
    double sy = points.height > 0 ? bitmap->pixelsHigh() / points.height : 1;
    cairo_surface_t* surface = cairo_surface_reference(bitmap->surface());
    std::unique_ptr<Graphics> g(
        new Graphics(surface, {double(bitmap->pixelsWide()), double(bitmap->pixelsHigh())}, sx, sy, flipped));
    g->m_bitmap = std::move(bitmap);
    return g;
}

std::unique_ptr<Graphics> Graphics::withRecording(RecordedDrawing& recording) {
    const Size pixels{double(recording.pixelsWide()), double(recording.pixelsHigh())};
    std::unique_ptr<Graphics> g(new Graphics(cairo_surface_reference(recording.surface()), pixels, 1, 1, false));
    g->m_recording = true;
    return g;
}

cairo_surface_t* Graphics::sourceSurface(const BitmapImageRep& bitmap) const {
    cairo_surface_t* surface = bitmap.surface();
    if (!m_recording)
        return cairo_surface_reference(surface);
    // A recording refers to the pictures it draws until they go, and then copies them. The picture's own surface
    // would be read by whichever thread replays, and pixman counts references to it without locks: so the
    // recording gets a surface of its own over the same pixels (which it keeps), copied when this drawing lets it go.
    static cairo_user_data_key_t pixelsKey;
    cairo_surface_t* own = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_format(surface),
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        cairo_image_surface_get_stride(surface));
    if (cairo_surface_set_user_data(own, &pixelsKey, cairo_surface_reference(surface),
                                    reinterpret_cast<cairo_destroy_func_t>(cairo_surface_destroy)) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        cairo_surface_destroy(own);
        return cairo_surface_reference(surface);
    }
    return own;
}

std::unique_ptr<Graphics> Graphics::withStream(Size pageSize, bool svg, const std::string& path, Error* error) {
    auto output = std::make_unique<Output>();
    if (!path.empty()) {
        output->file = AtomicFile::Writer::open(path, error);
        if (!output->file)
            return nullptr;
        output->path = path;
    }
    cairo_surface_t* surface =
        svg ? cairo_svg_surface_create_for_stream(Output::write, output.get(), pageSize.width, pageSize.height)
            : cairo_pdf_surface_create_for_stream(Output::write, output.get(), pageSize.width, pageSize.height);
    std::unique_ptr<Graphics> g(new Graphics(surface, pageSize, 1, 1, false));
    g->m_output = std::move(output);
    g->m_svg = svg;
    return g;
}

std::unique_ptr<Graphics> Graphics::pdfWithData(Size pageSize) {
    return withStream(pageSize, false, {}, nullptr);
}

std::unique_ptr<Graphics> Graphics::pdfWithFile(const std::string& path, Size pageSize, Error* error) {
    return withStream(pageSize, false, path, error);
}

std::unique_ptr<Graphics> Graphics::svgWithData(Size pageSize) {
    return withStream(pageSize, true, {}, nullptr);
}

std::unique_ptr<Graphics> Graphics::svgWithFile(const std::string& path, Size pageSize, Error* error) {
    return withStream(pageSize, true, path, error);
}

void Graphics::showPage() {
    flushPendingStroke();
    if (!m_finished)
        cairo_show_page(m_cr);
}

Data Graphics::finish(Error* error) {
    if (m_finished)
        return m_output ? m_output->data : Data();
    flushPendingStroke();
    m_finished = true;
    while (!m_layers.empty())
        endTransparencyLayer();
    if (!m_output) {
        cairo_surface_flush(m_surface); // a bitmap stays usable
        return {};
    }
    cairo_surface_finish(m_surface);
    const cairo_status_t status = cairo_surface_status(m_surface);
    if (!m_output->file) {
        if (status == CAIRO_STATUS_SUCCESS)
            m_output->data = m_output->joined();
        m_output->pieces.clear();
    } else if (status == CAIRO_STATUS_SUCCESS && m_output->file->commit(error)) {
        // The file's bytes, mapped rather than read.
        m_output->data = Data::contentsOfFile(m_output->path, true, error);
    }
    m_output->file.reset(); // a file not committed is removed, what the path held kept
    if (status != CAIRO_STATUS_SUCCESS)
        setError(error,
                 Error(GraphicsErrorDomain, 512, "The picture could not be made.", cairo_status_to_string(status)));
    return m_output->data;
}

Graphics* Graphics::current() {
    return t_current;
}

void Graphics::setCurrent(Graphics* graphics) {
    t_current = graphics;
}

void Graphics::saveGraphicsState() {
    t_savedCurrent.push_back(t_current);
    if (t_current)
        t_current->saveState();
}

void Graphics::restoreGraphicsState() {
    if (t_savedCurrent.empty())
        return;
    if (t_current)
        t_current->restoreState();
    t_current = t_savedCurrent.back();
    t_savedCurrent.pop_back();
}

Graphics::CurrentScope::CurrentScope(Graphics& graphics) : m_previous(t_current), m_graphics(graphics) {
    t_current = &graphics;
    graphics.saveState();
}

Graphics::CurrentScope::~CurrentScope() {
    m_graphics.restoreState();
    t_current = m_previous;
}

Graphics::StateGuard::StateGuard() : m_graphics(t_current) {
    if (m_graphics)
        m_graphics->saveState();
}

Graphics::StateGuard::StateGuard(Graphics& graphics) : m_graphics(&graphics) {
    graphics.saveState();
}

Graphics::StateGuard::~StateGuard() {
    if (m_graphics)
        m_graphics->restoreState();
}

Graphics::State& Graphics::state() {
    return m_states.back();
}

const Graphics::State& Graphics::state() const {
    return m_states.back();
}

void Graphics::saveState() {
    State copy = state();
    copy.layerDepth = m_layers.size();
    m_states.push_back(std::move(copy));
    cairo_save(m_cr);
}

void Graphics::restoreState() {
    // The bottom state stays; a restore never crosses an open transparency layer.
    if (m_states.size() <= 1 || m_states.back().layerDepth != m_layers.size())
        return;
    // What waits was drawn inside the clip the restore ends.
    if (m_states.back().clip != m_states[m_states.size() - 2].clip)
        flushPendingStroke();
    m_states.pop_back();
    cairo_restore(m_cr);
}

AffineTransform Graphics::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return {m.xx, -m.yx, m.xy, -m.yy, m.x0, m_deviceSize.height - m.y0};
}

void Graphics::setCurrentTransform(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, -t.m12, t.m21, -t.m22, t.tX, m_deviceSize.height - t.tY);
    cairo_set_matrix(m_cr, &m);
}

void Graphics::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, t.m12, t.m21, t.m22, t.tX, t.tY);
    cairo_transform(m_cr, &m);
}

void Graphics::translate(double x, double y) {
    cairo_translate(m_cr, x, y);
}

void Graphics::scale(double sx, double sy) {
    cairo_scale(m_cr, sx, sy);
}

void Graphics::rotateByDegrees(double degrees) {
    cairo_rotate(m_cr, degrees * M_PI / 180);
}

void Graphics::clipToPath(const BezierPath& path) {
    flushPendingStroke();
    setPath(m_cr, path);
    cairo_set_fill_rule(m_cr, fillRule(path.windingRule()));
    cairo_clip(m_cr);
    state().clip = ++m_clipCount;
}

void Graphics::clipToRect(const Rect& rect) {
    clipToPath(BezierPath::withRect(rect));
}

Rect Graphics::clipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1).standardized();
}

void Graphics::setFillColor(const Color& color) {
    state().fill = color;
}

void Graphics::setStrokeColor(const Color& color) {
    state().stroke = color;
}

const Color& Graphics::fillColor() const {
    return state().fill;
}

const Color& Graphics::strokeColor() const {
    return state().stroke;
}

void Graphics::setShouldAntialias(bool antialias) {
    state().antialias = antialias;
}

bool Graphics::shouldAntialias() const {
    return state().antialias;
}

void Graphics::setImageInterpolation(ImageInterpolation interpolation) {
    state().interpolation = interpolation;
}

ImageInterpolation Graphics::imageInterpolation() const {
    return state().interpolation;
}

void Graphics::setCompositingOperation(CompositingOperation operation) {
    state().operation = operation;
}

CompositingOperation Graphics::compositingOperation() const {
    return state().operation;
}

void Graphics::setAlpha(double alpha) {
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}

double Graphics::alpha() const {
    return state().alpha;
}

void Graphics::setShadow(const std::optional<Shadow>& shadow) {
    state().shadow = shadow;
}

const std::optional<Shadow>& Graphics::shadow() const {
    return state().shadow;
}

void Graphics::setSourceForColor(cairo_t* cr, const Color& color) const {
    const Image* image = color.patternImage();
    if (!image) {
        setSourceColor(cr, color);
        return;
    }
    auto rep = image->bestRepresentationForScale(m_baseScaleX);
    Size size = image->size();
    if (!rep || size.width <= 0 || size.height <= 0) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    SurfacePtr tile(sourceSurface(*rep));
    PatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    // The tile's bottom-left sits at the origin of the device's y-up base space.
    double pw = rep->pixelsWide(), ph = rep->pixelsHigh(), h = m_deviceSize.height;
    cairo_matrix_t device, toPixels, userToPixels;
    cairo_get_matrix(cr, &device);
    cairo_matrix_init(&toPixels, pw / (size.width * m_baseScaleX), 0, 0, ph / (size.height * m_baseScaleY), 0,
                      ph - h * ph / (m_baseScaleY * size.height));
    cairo_matrix_multiply(&userToPixels, &device, &toPixels);
    cairo_pattern_set_matrix(pattern.get(), &userToPixels);
    cairo_set_source(cr, pattern.get());
}

namespace {
// Aliased drawing covers a pixel whose centre lies on a shape's right or top edge (y-up), so a
// one-point line on whole coordinates lights the pixels on its positive side; cairo's own rule
// would take the left and device-top edges. A shift of a few fixed-point units decides the ties.
void drawAliased(cairo_t* cr, const std::function<void(cairo_t*)>& draw) {
    constexpr double kTie = 1.0 / 64;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_matrix_t shifted = m;
    shifted.x0 += kTie;
    shifted.y0 -= kTie;
    cairo_set_matrix(cr, &shifted);
    draw(cr);
    cairo_set_matrix(cr, &m);
}
} // namespace

void Graphics::perform(const std::function<void(cairo_t*)>& userDraw) {
    if (m_finished)
        return;
    flushPendingStroke();
    const State& s = state();
    std::function<void(cairo_t*)> aliased = [&](cairo_t* cr) { drawAliased(cr, userDraw); };
    const std::function<void(cairo_t*)>& draw = s.antialias ? userDraw : aliased;
    cairo_antialias_t antialias = s.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
    if (s.shadow && s.alpha > 0)
        drawShadow(draw, *s.shadow);
    cairo_set_antialias(m_cr, antialias);
    if (s.alpha >= 1) {
        cairo_set_operator(m_cr, cairoOperator(s.operation));
        draw(m_cr);
        return;
    }
    cairo_push_group(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    draw(m_cr);
    cairo_pop_group_to_source(m_cr);
    cairo_set_operator(m_cr, cairoOperator(s.operation));
    cairo_paint_with_alpha(m_cr, s.alpha);
}

void Graphics::drawShadow(const std::function<void(cairo_t*)>& draw, const Shadow& shadow) {
    // Where the shadow can show: the clip's device bounds within the output.
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double dx0 = 1e30, dy0 = 1e30, dx1 = -1e30, dy1 = -1e30;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(m_cr, &xs[i], &ys[i]);
        dx0 = std::min(dx0, xs[i]), dx1 = std::max(dx1, xs[i]);
        dy0 = std::min(dy0, ys[i]), dy1 = std::max(dy1, ys[i]);
    }
    dx0 = std::max(dx0, 0.0), dy0 = std::max(dy0, 0.0);
    dx1 = std::min(dx1, m_deviceSize.width), dy1 = std::min(dy1, m_deviceSize.height);
    if (dx1 <= dx0 || dy1 <= dy0)
        return;
    double offsetX = shadow.shadowOffset().width * m_baseScaleX;
    double offsetY = -shadow.shadowOffset().height * m_baseScaleY;
    double sigma = shadow.shadowBlurRadius() * m_baseScaleX / 2;
    int pad = int(std::ceil(3 * sigma)) + 1;
    // The mask covers what casts a shadow into that area.
    int ox = int(std::floor(dx0 - offsetX)) - pad, oy = int(std::floor(dy0 - offsetY)) - pad;
    int width = int(std::ceil(dx1 - dx0)) + 2 * pad + 1, height = int(std::ceil(dy1 - dy0)) + 2 * pad + 1;
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    {
        ContextPtr mc(cairo_create(mask.get()));
        cairo_matrix_t userToDevice;
        cairo_get_matrix(m_cr, &userToDevice);
        cairo_translate(mc.get(), -ox, -oy);
        cairo_transform(mc.get(), &userToDevice);
        cairo_set_antialias(mc.get(), state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(mc.get(), CAIRO_OPERATOR_OVER);
        draw(mc.get());
    }
    cairo_surface_flush(mask.get());
    blurAlpha(cairo_image_surface_get_data(mask.get()), width, height, cairo_image_surface_get_stride(mask.get()),
              sigma);
    cairo_surface_mark_dirty(mask.get());

    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    Color c = shadow.shadowColor();
    cairo_set_source_rgba(m_cr, c.redComponent(), c.greenComponent(), c.blueComponent(),
                          c.alphaComponent() * state().alpha);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_mask_surface(m_cr, mask.get(), ox + offsetX, oy + offsetY);
    cairo_restore(m_cr);
}

void Graphics::fillPath(const BezierPath& path) {
    if (!m_finished && joins(state().fill) && joinPath(path, true))
        return;
    perform([&](cairo_t* cr) {
        setPath(cr, path);
        cairo_set_fill_rule(cr, fillRule(path.windingRule()));
        setSourceForColor(cr, state().fill);
        cairo_fill(cr);
    });
}

namespace {
bool sameStrokeAttributes(const BezierPath& a, const BezierPath& b) {
    return a.lineWidth() == b.lineWidth() && a.lineCapStyle() == b.lineCapStyle() &&
           a.lineJoinStyle() == b.lineJoinStyle() && a.miterLimit() == b.miterLimit() && a.lineDash() == b.lineDash() &&
           a.lineDashPhase() == b.lineDashPhase();
}
} // namespace

// Where drawing later and joined with more of one paint looks the same as drawing now: an opaque plain colour
// composited normally, antialiased, without shadow, into a vector output (where overlaps are never blended twice).
bool Graphics::joins(const Color& paint) const {
    const State& s = state();
    return m_output && s.antialias && s.alpha >= 1 && !s.shadow && s.operation == CompositingOperation::SourceOver &&
           !paint.patternImage() && paint.alphaComponent() >= 1;
}

namespace {
// The device box of a user rectangle under the context's transform.
DeviceBox deviceBox(cairo_t* cr, const Rect& rect, double outset) {
    double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    DeviceBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        box = {std::min(box.x0, xs[i]), std::min(box.y0, ys[i]), std::max(box.x1, xs[i]), std::max(box.y1, ys[i])};
    }
    return {box.x0 - outset, box.y0 - outset, box.x1 + outset, box.y1 + outset};
}

bool sameLinear(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy;
}
} // namespace

bool Graphics::joinPath(const BezierPath& path, bool fill) {
    // A path must open with a move: a leading line would otherwise start at the end of the one before.
    if (path.isEmpty() || path.elements().front().type != BezierPath::ElementType::MoveTo)
        return false;
    const Rect bounds = path.controlPointBounds();
    if (!std::isfinite(bounds.minX()) || !std::isfinite(bounds.minY()) || !std::isfinite(bounds.maxX()) ||
        !std::isfinite(bounds.maxY()))
        return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    cairo_matrix_t linear = matrix;
    linear.x0 = linear.y0 = 0;
    // A stroke reaches half its width out, a mitred corner up to the miter limit times that; one device unit
    // more covers antialiasing.
    double outset = 1;
    if (!fill) {
        double reach = path.lineWidth() / 2 * std::max({M_SQRT2, path.lineJoinStyle() == BezierPath::LineJoin::Miter
                                                                      ? path.miterLimit()
                                                                      : 1.0});
        double dx = reach, dy = 0, ex = 0, ey = reach;
        cairo_matrix_transform_distance(&linear, &dx, &dy);
        cairo_matrix_transform_distance(&linear, &ex, &ey);
        outset += std::max(std::hypot(dx, dy), std::hypot(ex, ey));
    }
    const DeviceBox box = deviceBox(m_cr, bounds, outset);
    const Color& color = fill ? state().fill : state().stroke;
    const cairo_fill_rule_t rule = fillRule(path.windingRule());
    if (!m_joined)
        m_joined = std::make_unique<Joined>();
    auto* j = m_joined.get();
    auto same = [&](const Joined::Batch& b) {
        return b.fill == fill && b.color == color &&
               (fill ? b.rule == rule
                     : sameLinear(b.linear, linear) && sameStrokeAttributes(b.attributes, path));
    };
    uint32_t index = uint32_t(j->batches.size());
    for (size_t i = j->batches.size(); i-- > 0;)
        if (same(j->batches[i])) {
            // A fill overlapping another fill of its batch could change the batch's winding.
            if (!j->overlaps(box, uint32_t(fill ? i : i + 1)))
                index = uint32_t(i);
            break;
        }
    if (index == j->batches.size()) {
        // A new batch is drawn after the others but before the text layer.
        if (j->full() || j->overlaps(box, Joined::kText)) {
            flushPendingStroke();
            m_joined = std::make_unique<Joined>();
            j = m_joined.get();
        }
        index = uint32_t(j->batches.size());
        if (!j->scratch)
            j->scratch.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        Joined::Batch batch;
        batch.fill = fill;
        batch.color = color;
        batch.rule = rule;
        if (!fill) {
            batch.attributes = path;
            batch.attributes.removeAllPoints();
            batch.linear = linear;
        }
        batch.path.reset(cairo_create(j->scratch.get()));
        j->batches.push_back(std::move(batch));
    }
    cairo_t* scratch = j->batches[index].path.get();
    cairo_set_matrix(scratch, &matrix);
    appendPath(scratch, path);
    j->add(box, index);
    return true;
}

void Graphics::performText(const Rect& bounds, const std::function<void(cairo_t*)>& draw) {
    // Text joins the layer above the waiting fills and strokes (a PDF only: SVG repeats a layer's glyphs).
    if (m_finished || !joins(Color::blackColor()) || m_svg || bounds.isEmpty()) {
        perform(draw);
        return;
    }
    if (m_joined && m_joined->texts >= Joined::kMaxTexts)
        flushPendingStroke();
    if (!m_joined)
        m_joined = std::make_unique<Joined>();
    auto& j = *m_joined;
    if (!j.text) {
        j.textSurface.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
        j.text.reset(cairo_create(j.textSurface.get()));
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    cairo_set_matrix(j.text.get(), &matrix);
    j.add(deviceBox(m_cr, bounds, 1), Joined::kText);
    ++j.texts;
    draw(j.text.get());
}

void Graphics::flushPendingStroke() const {
    if (!m_joined || m_joined->empty())
        return;
    auto joined = std::move(m_joined);
    cairo_save(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    for (auto& batch : joined->batches) {
        cairo_t* scratch = batch.path.get();
        // The path is read and drawn in the space of the strokes' transform (translation apart), so line widths
        // and dashes keep their size; fills are drawn in device space.
        cairo_matrix_t space = batch.linear;
        if (batch.fill)
            cairo_matrix_init_identity(&space);
        cairo_set_matrix(scratch, &space);
        cairo_path_t* path = cairo_copy_path(scratch);
        batch.path.reset();
        cairo_set_matrix(m_cr, &space);
        cairo_new_path(m_cr);
        cairo_append_path(m_cr, path);
        cairo_path_destroy(path);
        setSourceColor(m_cr, batch.color);
        if (batch.fill) {
            cairo_set_fill_rule(m_cr, batch.rule);
            cairo_fill(m_cr);
        } else {
            applyStrokeAttributes(m_cr, batch.attributes);
            cairo_stroke(m_cr);
        }
    }
    if (joined->text) {
        joined->text.reset();
        cairo_identity_matrix(m_cr);
        cairo_set_source_surface(m_cr, joined->textSurface.get(), 0, 0);
        joined->textSurface.reset();
        cairo_paint(m_cr);
    }
    cairo_restore(m_cr);
}

cairo_t* Graphics::cairo() const {
    flushPendingStroke();
    return m_cr;
}

void Graphics::strokePath(const BezierPath& path) {
    if (m_finished)
        return;
    if (joins(state().stroke) && joinPath(path, false))
        return;
    perform([&](cairo_t* cr) {
        setPath(cr, path);
        applyStrokeAttributes(cr, path);
        setSourceForColor(cr, state().stroke);
        cairo_stroke(cr);
    });
}

void Graphics::fillRect(const Rect& rect) {
    fillPath(BezierPath::withRect(rect));
}

void Graphics::drawShading(cairo_t* cr, void* rawPattern, const ShadingFunction& function) {
    auto* pattern = static_cast<cairo_pattern_t*>(rawPattern);
    // Sampled densely enough that the stops reproduce any smooth function to within a level.
    constexpr int kStops = 256;
    for (int i = 0; i <= kStops; ++i) {
        double t = double(i) / kStops;
        auto c = function(t);
        cairo_pattern_add_color_stop_rgba(pattern, t, std::clamp(c[0], 0.0, 1.0), std::clamp(c[1], 0.0, 1.0),
                                          std::clamp(c[2], 0.0, 1.0), std::clamp(c[3], 0.0, 1.0));
    }
    cairo_set_source(cr, pattern);
}

namespace {
// cairo extends both ends or neither; one extended end is the padded pattern painted through a mask
// that is opaque between the ends and on the extended side only.
void paintShading(cairo_t* cr, cairo_pattern_t* pattern, bool extendStart, bool extendEnd) {
    cairo_pattern_set_extend(pattern, extendStart || extendEnd ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    if (extendStart == extendEnd) {
        cairo_paint(cr);
        return;
    }
    double x0, y0, x1, y1, r0, r1;
    PatternPtr mask;
    if (cairo_pattern_get_linear_points(pattern, &x0, &y0, &x1, &y1) == CAIRO_STATUS_SUCCESS) {
        mask.reset(cairo_pattern_create_linear(x0, y0, x1, y1));
    } else {
        cairo_pattern_get_radial_circles(pattern, &x0, &y0, &r0, &x1, &y1, &r1);
        mask.reset(cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1));
    }
    if (extendStart) {
        cairo_pattern_add_color_stop_rgba(mask.get(), 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask.get(), 1, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask.get(), 1, 0, 0, 0, 0);
    } else {
        cairo_pattern_add_color_stop_rgba(mask.get(), 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(mask.get(), 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask.get(), 1, 0, 0, 0, 1);
    }
    cairo_pattern_set_extend(mask.get(), CAIRO_EXTEND_PAD);
    cairo_mask(cr, mask.get());
}
} // namespace

void Graphics::drawAxialShading(Point start, Point end, const ShadingFunction& function, bool extendStart,
                                bool extendEnd) {
    perform([&](cairo_t* cr) {
        PatternPtr pattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
        drawShading(cr, pattern.get(), function);
        paintShading(cr, pattern.get(), extendStart, extendEnd);
    });
}

void Graphics::drawRadialShading(Point startCenter, double startRadius, Point endCenter, double endRadius,
                                 const ShadingFunction& function, bool extendStart, bool extendEnd) {
    perform([&](cairo_t* cr) {
        PatternPtr pattern(cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x,
                                                       endCenter.y, endRadius));
        drawShading(cr, pattern.get(), function);
        paintShading(cr, pattern.get(), extendStart, extendEnd);
    });
}

namespace {
Graphics::ShadingFunction twoColorFunction(const Color& a, const Color& b) {
    std::array<double, 4> s{a.redComponent(), a.greenComponent(), a.blueComponent(), a.alphaComponent()};
    std::array<double, 4> e{b.redComponent(), b.greenComponent(), b.blueComponent(), b.alphaComponent()};
    return [s, e](double t) {
        return std::array<double, 4>{s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t,
                                     s[3] + (e[3] - s[3]) * t};
    };
}
} // namespace

void Graphics::drawLinearGradient(Point start, Point end, const Color& startColor, const Color& endColor,
                                  bool extendStart, bool extendEnd) {
    drawAxialShading(start, end, twoColorFunction(startColor, endColor), extendStart, extendEnd);
}

void Graphics::drawRadialGradient(Point startCenter, double startRadius, Point endCenter, double endRadius,
                                  const Color& startColor, const Color& endColor, bool extendStart, bool extendEnd) {
    drawRadialShading(startCenter, startRadius, endCenter, endRadius, twoColorFunction(startColor, endColor),
                      extendStart, extendEnd);
}

void Graphics::drawBitmap(const BitmapImageRep& bitmap, const Rect& rect, const Rect& fromRect,
                          CompositingOperation operation, double fraction, bool respectFlipped) {
    flushPendingStroke();
    Size size = bitmap.size();
    Rect src = fromRect.isEmpty() ? Rect(0, 0, size.width, size.height) : fromRect.standardized();
    Rect dst = rect.standardized();
    if (dst.isEmpty() || src.isEmpty() || size.width <= 0 || size.height <= 0)
        return;
    double sx = dst.width() / src.width(), sy = dst.height() / src.height();
    double pw = bitmap.pixelsWide(), ph = bitmap.pixelsHigh();
    // user → image points (y-up from the image's bottom) → pixels (rows from the top).
    bool upsideDown = respectFlipped && m_flipped;
    cairo_matrix_t toImage, toPixels, userToPixels;
    if (upsideDown)
        cairo_matrix_init(&toImage, 1 / sx, 0, 0, -1 / sy, src.minX() - dst.minX() / sx, src.minY() + dst.maxY() / sy);
    else
        cairo_matrix_init(&toImage, 1 / sx, 0, 0, 1 / sy, src.minX() - dst.minX() / sx, src.minY() - dst.minY() / sy);
    cairo_matrix_init(&toPixels, pw / size.width, 0, 0, -ph / size.height, 0, ph);
    cairo_matrix_multiply(&userToPixels, &toImage, &toPixels);
    State& s = state();
    CompositingOperation saved = s.operation;
    if (operation == CompositingOperation::Copy && fraction * s.alpha < 1) {
        // Copy replaces the rect: cairo's masked source would blend with what is there.
        cairo_save(m_cr);
        cairo_rectangle(m_cr, dst.minX(), dst.minY(), dst.width(), dst.height());
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        operation = CompositingOperation::SourceOver;
    }
    s.operation = operation;
    double alphaSaved = s.alpha;
    s.alpha = std::clamp(fraction, 0.0, 1.0) * alphaSaved;
    cairo_filter_t filter = cairoFilter(s.interpolation);
    perform([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, dst.minX(), dst.minY(), dst.width(), dst.height());
        cairo_clip(cr);
        SurfacePtr source(sourceSurface(bitmap));
        PatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
        cairo_pattern_set_matrix(pattern.get(), &userToPixels);
        cairo_pattern_set_filter(pattern.get(), filter);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
        cairo_restore(cr);
    });
    s.operation = saved;
    s.alpha = alphaSaved;
}

void Graphics::beginTransparencyLayer() {
    flushPendingStroke();
    saveState();
    m_layers.push_back(m_states.size());
    cairo_push_group(m_cr);
    state().alpha = 1;
    state().shadow.reset();
    state().operation = CompositingOperation::SourceOver;
}

void Graphics::endTransparencyLayer() {
    if (m_layers.empty())
        return;
    flushPendingStroke();
    // Close states saved inside the layer, then the layer itself.
    size_t mark = m_layers.back();
    m_layers.pop_back();
    while (m_states.size() > mark) {
        m_states.pop_back();
        cairo_restore(m_cr);
    }
    PatternPtr pattern(cairo_pop_group(m_cr));
    restoreState();
    perform([&](cairo_t* cr) {
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
    });
}

} // namespace platform
