#include "platform/graphics/Graphics.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/Image.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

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
    // While repeated shapes are reused: the device-space outlines of the clips set, in order (none when no clip is
    // set), or unknown when a clip was set before.
    std::shared_ptr<const std::vector<double>> clipOutlines;
    bool clipOutlinesKnown = true;
    cairo_matrix_t ctm{}; // user to cairo's device space, as cairo holds it once the transforms waiting are applied
    // Whether cairo's state was saved for this one (the bottom state needs no save: it is never restored).
    mutable bool cairoSaved = false;
};

// A transform waiting to be handed to cairo, with the index of the state it was made in. Each is applied as the
// cairo call it stands for, so cairo's matrix and inverse come out as when it was applied at once.
struct Graphics::PendingTransform {
    enum Kind { Set, Concat, Translate, Scale, Rotate };
    Kind kind = Concat;
    cairo_matrix_t matrix{}; // Set, Concat
    double a = 0, b = 0;     // Translate and Scale by (a, b), Rotate by a radians
    size_t depth = 0;
};

namespace {
// A rectangle in device space.
struct DeviceBox {
    double x0, y0, x1, y1;
};

struct ScaledFontDeleter {
    void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, ScaledFontDeleter>;

// Glyphs of one scaled font and colour, in the space of a transform without its translation, with the clusters
// that map them to their text; without, when each glyph is the font's own for one ASCII character, which the PDF
// maps back to that character from the font alone.
struct GlyphRun {
    ScaledFontPtr font;
    std::array<uint16_t, 3> color{};
    cairo_matrix_t linear{};
    bool clustered = true;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;

    bool sameKey(const GlyphRun& other) const {
        return font == other.font && color == other.color && clustered == other.clustered &&
               linear.xx == other.linear.xx && linear.yx == other.linear.yx && linear.xy == other.linear.xy &&
               linear.yy == other.linear.yy;
    }
};
} // namespace

// Drawing of a vector output waiting to be joined. Each batch holds the fills (or strokes) of one paint in a scratch
// context's path, in device space; the batches are drawn in the order they began, then the texts in theirs: glyph
// runs of one font and colour, or layers of texts drawn by pango. A drawing joins a batch (or text) begun earlier
// only where it overlaps nothing drawn into a later batch or text (nor, for a fill, another fill of its batch, whose
// winding would change), so every overlap keeps its order.
struct Graphics::Joined {
    static constexpr uint32_t kText = 1u << 31; // grid entries of the texts count from here
    static constexpr double kCell = 128;        // device units of a grid cell
    static constexpr int64_t kLargeCells = 64;  // a drawing over more grid cells is listed apart
    static constexpr size_t kMaxBatches = 32;
    static constexpr size_t kMaxLarge = 256;
    static constexpr size_t kMaxTextGroups = 64;
    // cairo writes a layer out as one form, built whole in memory: texts are layered in runs of this many.
    static constexpr size_t kMaxLayered = 256;
    // Glyphs waiting are drawn when there are this many (24 bytes each, and cairo copies them once more).
    static constexpr size_t kMaxGlyphs = 1 << 16;

    struct Batch {
        bool fill = true;
        Color color;
        cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
        BezierPath attributes;  // line attributes of strokes
        cairo_matrix_t linear{}; // the user-to-device transform of strokes, without translation
        ContextPtr path;
    };
    // Glyphs joined by font and colour, or (without a font) a layer of texts pango drew.
    struct Text {
        GlyphRun run;
        SurfacePtr layerSurface;
        ContextPtr layer;
    };
    struct Entry {
        float x0, y0, x1, y1;
        uint32_t batch; // kText and up: a text
    };
    using Box = DeviceBox;

    std::vector<Batch> batches;
    std::vector<Text> texts;
    std::unordered_map<uint64_t, std::vector<Entry>> grid;
    std::vector<Entry> large;
    size_t layered = 0;
    size_t glyphs = 0;
    SurfacePtr scratch;

    bool empty() const { return batches.empty() && texts.empty(); }

    static int64_t cellOf(double v) { return int64_t(std::floor(v / kCell)); }
    static uint64_t key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }
    static bool isLarge(const Box& b) {
        return (cellOf(b.x1) - cellOf(b.x0) + 1) * (cellOf(b.y1) - cellOf(b.y0) + 1) > kLargeCells;
    }
    static bool meets(const Entry& e, const Box& b) { return e.x0 <= b.x1 && b.x0 <= e.x1 && e.y0 <= b.y1 && b.y0 <= e.y1; }

    // Whether the box overlaps a drawing of a batch or text from `first` on (texts counting as after every batch).
    bool overlaps(const Box& b, uint32_t first) const {
        if (isLarge(b))
            return first < batches.size() || (!texts.empty() && first < kText + texts.size());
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

    // The text a drawing of that box joins: the last one `fits`, unless a later text overlaps the box; else a new
    // one, which the caller adds.
    template <typename Fits>
    size_t textFor(const Box& b, Fits fits) const {
        for (size_t i = texts.size(); i-- > 0;)
            if (fits(texts[i]))
                return overlaps(b, uint32_t(kText + i + 1)) ? texts.size() : i;
        return texts.size();
    }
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
    m_states.back().ctm = base;
    m_states.back().cairoSaved = true;
    switch (cairo_surface_get_type(surface)) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_RECORDING:
    case CAIRO_SURFACE_TYPE_SCRIPT:
        m_keepsShapes = true;
        break;
    default:
        break;
    }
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
        cairo_show_page(cr());
}

Data Graphics::finish(Error* error) {
    if (m_finished)
        return m_output ? m_output->data : Data();
    flushPendingStroke();
    m_finished = true;
    while (!m_layers.empty())
        endTransparencyLayer();
    if (!m_output) {
        endDirectPixels();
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
    // Copied in place: g++ 12 at -O1 took a moved local's optional shadow for uninitialised.
    m_states.push_back(state());
    m_states.back().layerDepth = m_layers.size();
    m_states.back().cairoSaved = false;
}

void Graphics::restoreState() {
    // The bottom state stays; a restore never crosses an open transparency layer.
    if (m_states.size() <= 1 || m_states.back().layerDepth != m_layers.size())
        return;
    // What waits was drawn inside the clip the restore ends.
    if (m_states.back().clip != m_states[m_states.size() - 2].clip)
        flushPendingStroke();
    popState();
}

void Graphics::popState() {
    // Transforms of this state that cairo never needed are dropped; what it was given, its restore takes back.
    while (!m_pendingTransforms.empty() && m_pendingTransforms.back().depth + 1 >= m_states.size())
        m_pendingTransforms.pop_back();
    const bool saved = m_states.back().cairoSaved;
    m_states.pop_back();
    if (saved)
        cairo_restore(m_cr);
}

void Graphics::saveCairoState() const {
    cairo_t* context = cr();
    if (!state().cairoSaved) {
        cairo_save(context);
        state().cairoSaved = true;
    }
}

cairo_t* Graphics::cr() const {
    endDirectPixels();
    for (const PendingTransform& change : m_pendingTransforms) {
        if (!m_states[change.depth].cairoSaved) {
            cairo_save(m_cr);
            m_states[change.depth].cairoSaved = true;
        }
        switch (change.kind) {
        case PendingTransform::Set:
            cairo_set_matrix(m_cr, &change.matrix);
            break;
        case PendingTransform::Concat:
            cairo_transform(m_cr, &change.matrix);
            break;
        case PendingTransform::Translate:
            cairo_translate(m_cr, change.a, change.b);
            break;
        case PendingTransform::Scale:
            cairo_scale(m_cr, change.a, change.b);
            break;
        case PendingTransform::Rotate:
            cairo_rotate(m_cr, change.a);
            break;
        }
    }
    m_pendingTransforms.clear();
    return m_cr;
}

const cairo_matrix_t& Graphics::userToDevice() const {
    // A context in error gives the identity.
    static const cairo_matrix_t identity{1, 0, 0, 1, 0, 0};
    return cairo_status(m_cr) != CAIRO_STATUS_SUCCESS ? identity : state().ctm;
}

namespace {
// As cairo decides whether a transform can be inverted.
bool isInvertible(const cairo_matrix_t& m) {
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(determinant) && determinant != 0;
}

bool isIdentity(const cairo_matrix_t& m) {
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}
} // namespace

void Graphics::transformBy(const PendingTransform& change) {
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        return;
    State& s = state();
    cairo_matrix_t next = s.ctm;
    // Where cairo would refuse the transform, it is handed over at once and the context fails as it always did.
    bool refused = false;
    switch (change.kind) {
    case PendingTransform::Set:
        next = change.matrix;
        refused = !isInvertible(next);
        if (isIdentity(next))
            cairo_matrix_init_identity(&next);
        break;
    case PendingTransform::Concat:
        // concat() hands over no identity.
        refused = !isInvertible(change.matrix);
        cairo_matrix_multiply(&next, &change.matrix, &s.ctm);
        break;
    case PendingTransform::Translate:
        refused = !std::isfinite(change.a) || !std::isfinite(change.b);
        cairo_matrix_translate(&next, change.a, change.b);
        break;
    case PendingTransform::Scale:
        refused = change.a * change.b == 0 || !std::isfinite(change.a) || !std::isfinite(change.b);
        cairo_matrix_scale(&next, change.a, change.b);
        break;
    case PendingTransform::Rotate:
        if (change.a == 0)
            return;
        refused = !std::isfinite(change.a);
        cairo_matrix_rotate(&next, change.a);
        break;
    }
    PendingTransform& pending = m_pendingTransforms.emplace_back(change);
    pending.depth = m_states.size() - 1;
    s.ctm = next;
    if (refused || !isInvertible(next))
        cr();
}

AffineTransform Graphics::currentTransform() const {
    const cairo_matrix_t& m = userToDevice();
    return {m.xx, -m.yx, m.xy, -m.yy, m.x0, m_deviceSize.height - m.y0};
}

double Graphics::pixelsPerUnit() const {
    if (m_keepsShapes)
        return 0;
    // The determinant of currentTransform(), term for term.
    const cairo_matrix_t& m = userToDevice();
    return std::sqrt(std::fabs(m.xx * -m.yy - -m.yx * m.xy));
}

double Graphics::largestPixelCoverage(Size box) const {
    const double pixels = pixelsPerUnit();
    return pixels > 0 ? pixelCoverage(box, pixels) : 1;
}

void Graphics::setCurrentTransform(const AffineTransform& t) {
    PendingTransform change;
    change.kind = PendingTransform::Set;
    cairo_matrix_init(&change.matrix, t.m11, -t.m12, t.m21, -t.m22, t.tX, m_deviceSize.height - t.tY);
    transformBy(change);
}

void Graphics::concat(const AffineTransform& t) {
    // As cairo takes an identity: no change.
    if (t.isIdentity())
        return;
    PendingTransform change;
    change.matrix = {t.m11, t.m12, t.m21, t.m22, t.tX, t.tY};
    transformBy(change);
}

void Graphics::translate(double x, double y) {
    PendingTransform change;
    change.kind = PendingTransform::Translate;
    change.a = x, change.b = y;
    transformBy(change);
}

void Graphics::scale(double sx, double sy) {
    PendingTransform change;
    change.kind = PendingTransform::Scale;
    change.a = sx, change.b = sy;
    transformBy(change);
}

void Graphics::rotateByDegrees(double degrees) {
    PendingTransform change;
    change.kind = PendingTransform::Rotate;
    change.a = degrees * M_PI / 180;
    transformBy(change);
}

namespace {
// The path's elements with their points in device space, after `key`.
void appendDeviceOutline(std::vector<double>& key, cairo_t* cr, const BezierPath& path) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    for (const auto& e : path.elements()) {
        key.push_back(double(e.type));
        const int count = e.type == BezierPath::ElementType::CurveTo  ? 3
                          : e.type == BezierPath::ElementType::ClosePath ? 0
                                                                         : 1;
        for (int i = 0; i < count; ++i) {
            double x = e.points[size_t(i)].x, y = e.points[size_t(i)].y;
            cairo_matrix_transform_point(&m, &x, &y);
            key.push_back(x);
            key.push_back(y);
        }
    }
}
} // namespace

void Graphics::clipToPath(const BezierPath& path) {
    flushPendingStroke();
    saveCairoState();
    setPath(m_cr, path);
    cairo_set_fill_rule(m_cr, fillRule(path.windingRule()));
    cairo_clip(m_cr);
    State& s = state();
    s.clip = ++m_clipCount;
    if (!m_coverage) {
        s.clipOutlinesKnown = false;
        return;
    }
    auto outlines = s.clipOutlines ? std::make_shared<std::vector<double>>(*s.clipOutlines)
                                   : std::make_shared<std::vector<double>>();
    outlines->push_back(path.windingRule() == BezierPath::WindingRule::EvenOdd ? -1 : -2);
    appendDeviceOutline(*outlines, m_cr, path);
    s.clipOutlines = std::move(outlines);
}

void Graphics::clipToRect(const Rect& rect) {
    clipToPath(BezierPath::withRect(rect));
}

Rect Graphics::clipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr(), &x1, &y1, &x2, &y2);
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
    SurfacePtr tile(cairo_surface_reference(rep->surface()));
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
    cr();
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
    cr();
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
    if (m_coverage && drawRepeatedShape(path, true))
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
    cairo_get_matrix(cr(), &matrix);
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
        // A new batch is drawn after the others but before the texts.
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

namespace {
// The glyph runs pango's cairo renderer would show for the layout, its glyphs placed in layout space (y down from
// its top-left corner), with the foreground colour of each; empty when a line runs right to left, a run is shaped
// or decorated beyond a colour, is raised, or shows a glyph as a box, which only pango draws as it does.
std::vector<GlyphRun> layoutGlyphRuns(PangoLayout* layout) {
    if (pango_layout_is_ellipsized(layout) || pango_context_get_matrix(pango_layout_get_context(layout)))
        return {};
    const char* text = pango_layout_get_text(layout);
    std::vector<GlyphRun> runs;
    bool plain = true;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int x = logical.x;
        for (GSList* l = line->runs; l && plain; l = l->next) {
            auto* glyphItem = static_cast<PangoGlyphItem*>(l->data);
            const PangoItem* item = glyphItem->item;
            if ((item->analysis.level & 1) || glyphItem->y_offset || glyphItem->start_x_offset ||
                glyphItem->end_x_offset || !PANGO_IS_CAIRO_FONT(item->analysis.font)) {
                plain = false;
                break;
            }
            GlyphRun run;
            for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
                const auto* attribute = static_cast<const PangoAttribute*>(a->data);
                if (attribute->klass->type != PANGO_ATTR_FOREGROUND) {
                    plain = false;
                    break;
                }
                const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
                run.color = {c.red, c.green, c.blue};
            }
            cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font));
            if (!plain || !font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                plain = false;
                break;
            }
            run.font.reset(cairo_scaled_font_reference(font));
            // Positions as pango's renderer computes them.
            const PangoGlyphString* glyphs = glyphItem->glyphs;
            const double baseX = double(x) / PANGO_SCALE, baseY = double(baseline) / PANGO_SCALE;
            int position = 0;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& g = glyphs->glyphs[i];
                if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    plain = false;
                    break;
                }
                if (g.glyph != PANGO_GLYPH_EMPTY)
                    run.glyphs.push_back({g.glyph, baseX + double(position + g.geometry.x_offset) / PANGO_SCALE,
                                          g.geometry.y_offset == 0 ? baseY
                                                                   : baseY + double(g.geometry.y_offset) / PANGO_SCALE});
                position += g.geometry.width;
            }
            // Clusters count the glyphs shown.
            PangoGlyphItemIter cluster;
            int bytes = 0, shown = 0;
            for (bool more = pango_glyph_item_iter_init_start(&cluster, glyphItem, text); more && plain;
                 more = pango_glyph_item_iter_next_cluster(&cluster)) {
                int count = 0;
                for (int i = cluster.start_glyph; i < cluster.end_glyph; ++i)
                    count += glyphs->glyphs[i].glyph != PANGO_GLYPH_EMPTY;
                const int length = cluster.end_index - cluster.start_index;
                if (length <= 0 || count < 0) {
                    plain = false;
                    break;
                }
                run.clusters.push_back({length, count});
                bytes += length;
                shown += count;
            }
            if (!plain || bytes != item->length || size_t(shown) != run.glyphs.size()) {
                plain = false;
                break;
            }
            run.utf8.assign(text + item->offset, size_t(item->length));
            // The lowest character a glyph stands for is what the PDF's character map gives it: an ASCII character
            // drawn with the font's own glyph for it needs no cluster.
            bool nominal = run.clusters.size() == run.glyphs.size() && run.utf8.size() == run.glyphs.size();
            hb_font_t* hb = nominal ? pango_font_get_hb_font(item->analysis.font) : nullptr;
            for (size_t i = 0; nominal && i < run.glyphs.size(); ++i) {
                const auto c = static_cast<unsigned char>(run.utf8[i]);
                hb_codepoint_t glyph = 0;
                nominal = hb && c >= 0x20 && c < 0x7f && run.clusters[i].num_glyphs == 1 &&
                          hb_font_get_nominal_glyph(hb, c, &glyph) && glyph == run.glyphs[i].index;
            }
            if (nominal) {
                run.clustered = false;
                run.clusters = {};
                run.utf8 = {};
            }
            x += position;
            if (!run.glyphs.empty())
                runs.push_back(std::move(run));
        }
    } while (plain && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (!plain)
        return {};
    return runs;
}
} // namespace

bool Graphics::joinGlyphs(PangoLayout* layout, Point origin, const Rect& clip, const Rect& bounds) {
    if (!clip.isEmpty()) {
        // Only a layout inside its clip can do without it.
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        const double left = origin.x + double(ink.x) / PANGO_SCALE;
        const double top = double(ink.y) / PANGO_SCALE, bottom = double(ink.y + ink.height) / PANGO_SCALE;
        const double minY = m_flipped ? origin.y + top : origin.y - bottom;
        const double maxY = m_flipped ? origin.y + bottom : origin.y - top;
        if (ink.width > 0 && ink.height > 0 &&
            (left < clip.minX() || left + double(ink.width) / PANGO_SCALE > clip.maxX() || minY < clip.minY() ||
             maxY > clip.maxY()))
            return false;
    }
    // Layout space to device space; the glyphs wait in the space of its linear part, offset by its translation.
    cairo_matrix_t placement, matrix, full;
    cairo_matrix_init_translate(&placement, origin.x, origin.y);
    if (!m_flipped)
        cairo_matrix_scale(&placement, 1, -1);
    cairo_get_matrix(cr(), &matrix);
    cairo_matrix_multiply(&full, &placement, &matrix);
    cairo_matrix_t linear = full;
    linear.x0 = linear.y0 = 0;
    cairo_matrix_t inverse = linear;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return false;
    std::vector<GlyphRun> runs = layoutGlyphRuns(layout);
    if (runs.empty())
        return false;
    double dx = full.x0, dy = full.y0;
    cairo_matrix_transform_distance(&inverse, &dx, &dy);
    size_t count = 0;
    for (GlyphRun& run : runs) {
        run.linear = linear;
        for (cairo_glyph_t& g : run.glyphs)
            g.x += dx, g.y += dy;
        count += run.glyphs.size();
    }
    if (m_joined && (m_joined->glyphs + count > Joined::kMaxGlyphs ||
                     m_joined->texts.size() + runs.size() > Joined::kMaxTextGroups))
        flushPendingStroke();
    if (!m_joined)
        m_joined = std::make_unique<Joined>();
    auto& j = *m_joined;
    const DeviceBox box = deviceBox(m_cr, bounds, 1);
    // Where each run joins is settled before any is added, so the layout's own runs stay apart.
    std::vector<size_t> into;
    for (const GlyphRun& run : runs)
        into.push_back(j.textFor(box, [&](const Joined::Text& t) { return t.run.font && t.run.sameKey(run); }));
    size_t added = j.texts.size();
    for (size_t i = 0; i < runs.size(); ++i) {
        size_t index = into[i];
        if (index == added) {
            index = j.texts.size();
            j.texts.emplace_back();
            j.texts.back().run.font = std::move(runs[i].font);
            j.texts.back().run.color = runs[i].color;
            j.texts.back().run.linear = linear;
            j.texts.back().run.clustered = runs[i].clustered;
        }
        GlyphRun& to = j.texts[index].run;
        to.glyphs.insert(to.glyphs.end(), runs[i].glyphs.begin(), runs[i].glyphs.end());
        to.clusters.insert(to.clusters.end(), runs[i].clusters.begin(), runs[i].clusters.end());
        to.utf8 += runs[i].utf8;
        j.add(box, uint32_t(Joined::kText + index));
    }
    j.glyphs += count;
    return true;
}

void Graphics::drawLayout(PangoLayout* layout, Point origin, const Rect& clip, const Rect& bounds) {
    const bool flipped = m_flipped;
    auto draw = [&](cairo_t* cr) {
        cairo_save(cr);
        if (!clip.isEmpty()) {
            cairo_rectangle(cr, clip.minX(), clip.minY(), clip.width(), clip.height());
            cairo_clip(cr);
        }
        cairo_translate(cr, origin.x, origin.y);
        if (!flipped)
            cairo_scale(cr, 1, -1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    };
    // Text waits above the fills and strokes (a PDF only: SVG repeats a layer's glyphs, and shows text as glyphs).
    if (m_finished || !joins(Color::blackColor()) || m_svg || bounds.isEmpty()) {
        perform(draw);
        return;
    }
    if (joinGlyphs(layout, origin, clip, bounds))
        return;
    if (m_joined && (m_joined->layered >= Joined::kMaxLayered || m_joined->texts.size() >= Joined::kMaxTextGroups))
        flushPendingStroke();
    if (!m_joined)
        m_joined = std::make_unique<Joined>();
    auto& j = *m_joined;
    const DeviceBox box = deviceBox(cr(), bounds, 1);
    size_t index = j.textFor(box, [](const Joined::Text& t) { return t.layer != nullptr; });
    if (index == j.texts.size()) {
        j.texts.emplace_back();
        j.texts.back().layerSurface.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
        j.texts.back().layer.reset(cairo_create(j.texts.back().layerSurface.get()));
    }
    cairo_t* layer = j.texts[index].layer.get();
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    cairo_set_matrix(layer, &matrix);
    j.add(box, uint32_t(Joined::kText + index));
    ++j.layered;
    draw(layer);
}

void Graphics::flushPendingStroke() const {
    if (!m_joined || m_joined->empty())
        return;
    cr();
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
    for (auto& text : joined->texts) {
        if (text.layer) {
            text.layer.reset();
            cairo_identity_matrix(m_cr);
            cairo_set_source_surface(m_cr, text.layerSurface.get(), 0, 0);
            text.layerSurface.reset();
            cairo_paint(m_cr);
            continue;
        }
        GlyphRun& run = text.run;
        cairo_set_matrix(m_cr, &run.linear);
        cairo_set_scaled_font(m_cr, run.font.get());
        cairo_set_source_rgb(m_cr, run.color[0] / 65535.0, run.color[1] / 65535.0, run.color[2] / 65535.0);
        if (run.clustered)
            cairo_show_text_glyphs(m_cr, run.utf8.data(), int(run.utf8.size()), run.glyphs.data(),
                                   int(run.glyphs.size()), run.clusters.data(), int(run.clusters.size()),
                                   cairo_text_cluster_flags_t(0));
        else
            cairo_show_glyphs(m_cr, run.glyphs.data(), int(run.glyphs.size()));
        run = {};
    }
    cairo_restore(m_cr);
}

cairo_t* Graphics::cairo() const {
    flushPendingStroke();
    // What its users change, the state's restore takes back (its transform excepted: they leave that as they found it).
    saveCairoState();
    return m_cr;
}

void Graphics::strokePath(const BezierPath& path) {
    if (m_finished)
        return;
    if (joins(state().stroke) && joinPath(path, false))
        return;
    if (m_coverage && drawRepeatedShape(path, false))
        return;
    perform([&](cairo_t* cr) {
        setPath(cr, path);
        applyStrokeAttributes(cr, path);
        setSourceForColor(cr, state().stroke);
        cairo_stroke(cr);
    });
}

void Graphics::fillRect(const Rect& rect) {
    // Vector output may join the rectangle with more of its paint: that goes through the path.
    if (!m_finished && joins(state().fill)) {
        fillPath(BezierPath::withRect(rect));
        return;
    }
    // The same outline as the rectangle's path, handed to cairo without making one (a large map's preview fills a
    // rectangle for each of its branches).
    const Rect s = rect.standardized();
    perform([&](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, s.minX(), s.minY());
        cairo_line_to(cr, s.maxX(), s.minY());
        cairo_line_to(cr, s.maxX(), s.maxY());
        cairo_line_to(cr, s.minX(), s.maxY());
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, fillRule(BezierPath::WindingRule::NonZero));
        setSourceForColor(cr, state().fill);
        cairo_fill(cr);
    });
}

namespace {

// A device coordinate in cairo's 24.8 fixed point, rounded as cairo rounds it (to nearest, ties to even).
int32_t fixedFromDevice(double value) {
    const double biased = value + double(int64_t(1) << (52 - 8)) * 1.5;
    uint64_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    return int32_t(uint32_t(bits));
}

// Two 8-bit channels in the low bytes of a word's halves, worked on at once.
constexpr uint32_t PairLanes = 0x00ff00ff;

// The 8-bit products of both channels and an 8-bit fraction, each rounded with `bias` as the blend in question rounds:
// (t + t / 256) / 256 of t = value * factor + bias.
uint32_t multipliedPair(uint32_t pair, uint32_t factor, uint32_t bias) {
    const uint32_t t = pair * factor + bias * 0x00010001u;
    return ((t + ((t >> 8) & PairLanes)) >> 8) & PairLanes;
}

// The sums of both channels, each cut to 255.
uint32_t addedPair(uint32_t a, uint32_t b) {
    const uint32_t t = a + b;
    return (t | (0x01000100u - ((t >> 8) & 0x00010001u))) & PairLanes;
}

// A plain colour as cairo hands it to its blends: premultiplied 16-bit channels cut to their high bytes.
uint32_t premultipliedPixel(double red, double green, double blue, double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    const auto channel = [&](double value, int shift) {
        const double premultiplied = std::clamp(value, 0.0, 1.0) * alpha;
        return (uint32_t(premultiplied * 65535.0 + 0.5) >> 8) << shift;
    };
    return channel(1, 24) | channel(red, 16) | channel(green, 8) | channel(blue, 0);
}

// One pixel covered `coverage` (of 255) by a plain colour, blended as cairo blends a filled box: an opaque colour
// is interpolated towards (rounding halves down), any other composited over the pixel through a coverage mask.
uint32_t blendedPixel(uint32_t destination, uint32_t pixel, uint32_t coverage) {
    if (coverage == 0)
        return destination;
    // Red and blue, then alpha and green.
    const uint32_t pixelLow = pixel & PairLanes, pixelHigh = (pixel >> 8) & PairLanes;
    const uint32_t destinationLow = destination & PairLanes, destinationHigh = (destination >> 8) & PairLanes;
    if (pixel >> 24 == 0xff) {
        if (coverage == 0xff)
            return pixel;
        const uint32_t kept = 0xff - coverage;
        return addedPair(multipliedPair(pixelLow, coverage, 0x7f), multipliedPair(destinationLow, kept, 0x7f)) |
               addedPair(multipliedPair(pixelHigh, coverage, 0x7f), multipliedPair(destinationHigh, kept, 0x7f)) << 8;
    }
    const uint32_t sourceLow = multipliedPair(pixelLow, coverage, 0x80);
    const uint32_t sourceHigh = multipliedPair(pixelHigh, coverage, 0x80);
    const uint32_t remaining = 0xff - (sourceHigh >> 16);
    return addedPair(multipliedPair(destinationLow, remaining, 0x80), sourceLow) |
           addedPair(multipliedPair(destinationHigh, remaining, 0x80), sourceHigh) << 8;
}

} // namespace

void Graphics::fillTinyRect(const Rect& rect) {
    if (!blendTinyRect(rect, state().fill, userToDevice()))
        fillRect(rect);
}

std::optional<Graphics::Concatenation> Graphics::concatenated(std::span<const AffineTransform> transforms) const {
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    // As transformBy() concatenates, where it would not fail the context.
    cairo_matrix_t m = state().ctm;
    for (const AffineTransform& t : transforms) {
        if (t.isIdentity())
            continue;
        const cairo_matrix_t matrix{t.m11, t.m12, t.m21, t.m22, t.tX, t.tY};
        cairo_matrix_t next;
        cairo_matrix_multiply(&next, &matrix, &m);
        if (!isInvertible(matrix) || !isInvertible(next))
            return std::nullopt;
        m = next;
    }
    Concatenation space;
    space.m_xx = m.xx, space.m_yx = m.yx, space.m_xy = m.xy, space.m_yy = m.yy, space.m_x0 = m.x0, space.m_y0 = m.y0;
    space.m_pixelsPerUnit = m_keepsShapes ? 0 : std::sqrt(std::fabs(m.xx * -m.yy - -m.yx * m.xy));
    return space;
}

bool Graphics::blendTinyRect(const Rect& rect, const Color& colour, const Concatenation& space) {
    const cairo_matrix_t m{space.m_xx, space.m_yx, space.m_xy, space.m_yy, space.m_x0, space.m_y0};
    return blendTinyRect(rect, colour, m);
}

bool Graphics::blendTinyRect(const Rect& rect, const Color& fill, const cairo_matrix_t& m) {
    const State& s = state();
    if (!m_bitmap || m_output || m_finished || !m_layers.empty() || s.clip != 0 || !s.antialias || s.alpha < 1 ||
        s.shadow || s.operation != CompositingOperation::SourceOver || fill.patternImage())
        return false;
    if (m.xy != 0 || m.yx != 0)
        return false;
    const bool sameColour = m_direct.colour == fill;
    uint32_t pixel = m_direct.pixel;
    if (!sameColour) {
        const double red = fill.redComponent(), green = fill.greenComponent(), blue = fill.blueComponent(),
                     alpha = fill.alphaComponent();
        if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue) || !std::isfinite(alpha))
            return false;
        pixel = premultipliedPixel(red, green, blue, alpha);
    }
    // The corners in device space as cairo transforms a path's points, then its box in fixed point.
    const Rect r = rect.standardized();
    const double x0 = m.xx * r.minX() + m.xy * r.minY() + m.x0, x1 = m.xx * r.maxX() + m.xy * r.minY() + m.x0;
    const double y0 = m.yx * r.minX() + m.yy * r.minY() + m.y0, y1 = m.yx * r.minX() + m.yy * r.maxY() + m.y0;
    constexpr double Reach = double(1 << 22); // well within fixed point's range
    if (!(std::fabs(x1 - x0) <= TinyRectSide && std::fabs(y1 - y0) <= TinyRectSide && std::fabs(x0) < Reach &&
          std::fabs(x1) < Reach && std::fabs(y0) < Reach && std::fabs(y1) < Reach))
        return false;
    if (!beginDirectPixels())
        return false;
    if (!sameColour) {
        m_direct.colour = fill;
        m_direct.pixel = pixel;
    }
    const int width = m_direct.width, height = m_direct.height;
    const int32_t left = std::max(std::min(fixedFromDevice(x0), fixedFromDevice(x1)), 0);
    const int32_t right = std::min(std::max(fixedFromDevice(x0), fixedFromDevice(x1)), width * 256);
    const int32_t top = std::max(std::min(fixedFromDevice(y0), fixedFromDevice(y1)), 0);
    const int32_t bottom = std::min(std::max(fixedFromDevice(y0), fixedFromDevice(y1)), height * 256);
    if (left >= right || top >= bottom)
        return true;
    DirectPixels& d = m_direct;
    const auto markChanged = [&] {
        if (d.x1 <= d.x0) {
            d.x0 = left >> 8, d.y0 = top >> 8, d.x1 = (right + 255) >> 8, d.y1 = (bottom + 255) >> 8;
        } else {
            d.x0 = std::min(d.x0, left >> 8), d.y0 = std::min(d.y0, top >> 8);
            d.x1 = std::max(d.x1, (right + 255) >> 8), d.y1 = std::max(d.y1, (bottom + 255) >> 8);
        }
    };
    uint8_t* data = m_direct.data;
    const size_t stride = m_direct.stride;
    const auto blend = [&](int x, int y, uint32_t coverage) {
        uint8_t* at = data + size_t(y) * stride + size_t(x) * 4;
        uint32_t value;
        std::memcpy(&value, at, 4);
        value = blendedPixel(value, pixel, coverage);
        std::memcpy(at, &value, 4);
    };
    // Most often the box lies within one pixel: the rows and columns below give it this coverage.
    if (left >> 8 == right >> 8 && top >> 8 == bottom >> 8) {
        blend(left >> 8, top >> 8, (uint32_t(bottom - top) * uint32_t(right - left)) >> 8);
        markChanged();
        return true;
    }
    // Coverage in 256ths of a pixel's side, as cairo's scan conversion of one box gives it: each row's share of the
    // pixel height, times each column's share of its width, cut to 255.
    const auto row = [&](int y, uint32_t rowCoverage) {
        int first = left >> 8;
        const int last = right >> 8;
        if (last == first) {
            blend(first, y, (rowCoverage * uint32_t(right - left)) >> 8);
            return;
        }
        if (left & 0xff)
            blend(first++, y, (rowCoverage * uint32_t(256 - (left & 0xff))) >> 8);
        for (int x = first; x < last; ++x)
            blend(x, y, rowCoverage - (rowCoverage >> 8));
        if (right & 0xff)
            blend(last, y, (rowCoverage * uint32_t(right & 0xff)) >> 8);
    };
    int firstRow = top >> 8;
    const int lastRow = bottom >> 8;
    if (lastRow == firstRow) {
        row(firstRow, uint32_t(bottom - top));
    } else {
        if (top & 0xff)
            row(firstRow++, uint32_t(256 - (top & 0xff)));
        for (int y = firstRow; y < lastRow; ++y)
            row(y, 256);
        if (bottom & 0xff)
            row(lastRow, uint32_t(bottom & 0xff));
    }
    markChanged();
    return true;
}

bool Graphics::beginDirectPixels() const {
    if (m_direct.active)
        return true;
    if (cairo_get_group_target(m_cr) != m_surface || cairo_image_surface_get_format(m_surface) != CAIRO_FORMAT_ARGB32)
        return false;
    double offsetX, offsetY, scaleX, scaleY;
    cairo_surface_get_device_offset(m_surface, &offsetX, &offsetY);
    cairo_surface_get_device_scale(m_surface, &scaleX, &scaleY);
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1)
        return false;
    cairo_surface_flush(m_surface);
    m_direct = {};
    m_direct.active = true;
    m_direct.data = cairo_image_surface_get_data(m_surface);
    m_direct.stride = size_t(cairo_image_surface_get_stride(m_surface));
    m_direct.width = cairo_image_surface_get_width(m_surface);
    m_direct.height = cairo_image_surface_get_height(m_surface);
    return true;
}

void Graphics::endDirectPixels() const {
    if (!m_direct.active)
        return;
    const DirectPixels d = std::exchange(m_direct, {});
    if (d.x1 > d.x0 && d.y1 > d.y0)
        cairo_surface_mark_dirty_rectangle(m_surface, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
}

void Graphics::setReusesRepeatedShapes(bool reuse) {
    if (!reuse) {
        m_coverage.reset();
        return;
    }
    if (m_output || m_coverage)
        return;
    // Clips set meanwhile are marked unknown by clipToPath.
    m_coverage = std::make_unique<CoverageCache>();
}

bool Graphics::drawRepeatedShape(const BezierPath& path, bool fill) {
    const State& s = state();
    const Color& color = fill ? s.fill : s.stroke;
    if (m_finished || !m_layers.empty() || !s.antialias || s.alpha < 1 || s.shadow ||
        s.operation != CompositingOperation::SourceOver || color.patternImage() || !s.clipOutlinesKnown ||
        path.isEmpty())
        return false;
    CoverageCache::Key key;
    key.push_back(fill ? 1 : 2);
    if (fill) {
        key.push_back(double(path.windingRule()));
    } else {
        // The pen: its size and shape in device space.
        cairo_matrix_t m;
        cairo_get_matrix(cr(), &m);
        key.insert(key.end(), {m.xx, m.yx, m.xy, m.yy, path.lineWidth(), double(path.lineCapStyle()),
                               double(path.lineJoinStyle()), path.miterLimit(), path.lineDashPhase(),
                               double(path.lineDash().size())});
        key.insert(key.end(), path.lineDash().begin(), path.lineDash().end());
    }
    appendDeviceOutline(key, cr(), path);
    key.push_back(-3);
    if (s.clipOutlines)
        key.insert(key.end(), s.clipOutlines->begin(), s.clipOutlines->end());
    const auto shape = [&](cairo_t* cr) {
        setPath(cr, path);
        if (fill)
            cairo_set_fill_rule(cr, fillRule(path.windingRule()));
        else
            applyStrokeAttributes(cr, path);
    };
    return m_coverage->draw(
        m_cr, key,
        [&](cairo_t* cr, double box[4]) {
            shape(cr);
            if (fill)
                cairo_fill_extents(cr, &box[0], &box[1], &box[2], &box[3]);
            else
                cairo_stroke_extents(cr, &box[0], &box[1], &box[2], &box[3]);
            cairo_new_path(cr);
        },
        [&](cairo_t* cr) {
            shape(cr);
            if (fill)
                cairo_fill(cr);
            else
                cairo_stroke(cr);
        },
        color);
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
    cr();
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
    const auto paint = [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, dst.minX(), dst.minY(), dst.width(), dst.height());
        cairo_clip(cr);
        SurfacePtr source(cairo_surface_reference(bitmap.surface()));
        PatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
        cairo_pattern_set_matrix(pattern.get(), &userToPixels);
        cairo_pattern_set_filter(pattern.get(), filter);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
        cairo_restore(cr);
    };
    // A small picture drawn again at the same place, as drawRepeatedShape reuses shapes: its key holds its pixels.
    constexpr int kLargestReusedPixels = 1 << 16;
    bool reused = false;
    if (m_coverage && !m_finished && m_layers.empty() && s.antialias && s.alpha >= 1 && !s.shadow &&
        s.operation == CompositingOperation::SourceOver && s.clipOutlinesKnown &&
        int64_t(pw) * int64_t(ph) <= kLargestReusedPixels) {
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        CoverageCache::Key key{3,           pw,          ph,          double(filter), m.xx,       m.yx,
                               m.xy,        m.yy,        m.x0,        m.y0,           userToPixels.xx,
                               userToPixels.yx, userToPixels.xy, userToPixels.yy, userToPixels.x0,
                               userToPixels.y0, dst.minX(), dst.minY(), dst.maxX(), dst.maxY(), -3};
        if (s.clipOutlines)
            key.insert(key.end(), s.clipOutlines->begin(), s.clipOutlines->end());
        key.push_back(-4);
        const uint8_t* data = bitmap.bitmapData();
        for (int y = 0; y < int(ph); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(bitmap.bytesPerRow()));
            key.insert(key.end(), row, row + int(pw));
        }
        reused = m_coverage->draw(
            m_cr, key,
            [&](cairo_t*, double box[4]) {
                box[0] = dst.minX(), box[1] = dst.minY(), box[2] = dst.maxX(), box[3] = dst.maxY();
            },
            paint, std::nullopt);
    }
    if (!reused)
        perform(paint);
    s.operation = saved;
    s.alpha = alphaSaved;
}

void Graphics::beginTransparencyLayer() {
    flushPendingStroke();
    saveState();
    // Its restore closes the group.
    saveCairoState();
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
    while (m_states.size() > mark)
        popState();
    PatternPtr pattern(cairo_pop_group(m_cr));
    restoreState();
    perform([&](cairo_t* cr) {
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
    });
}

} // namespace platform
