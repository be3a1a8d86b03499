#include "exporting/QXMapPreview.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXMapPNGExport.h"
#include "canvas/QXTextMeasurer.h"
#include "exporting/QXGanttPrintChart.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "utilities/QuennixErrors.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// The picture of an empty map: a small page.
constexpr platform::Size EmptyPage{64, 48};

std::shared_ptr<QXLayoutContext> pictureContext(QXDocumentNode& node, const std::string& layoutName,
                                                int32_t drawMask, const std::string& rootBranchId) {
    std::string name = layoutName;
    if (name != "mindmap" && name != "topdown" && name != "topdownright" && name != "leftright" &&
        name != "rightleft" && name != "timeline")
        name = "mindmap";
    auto document = std::static_pointer_cast<QXDocumentNode>(node.shared_from_this());
    auto context = QXLayoutContext::create(document, document->layoutForName(name));
    if (!rootBranchId.empty())
        if (auto branch = document->branchForId(rootBranchId))
            context->setFocusedBranch(branch.get());
    context->setDrawMask(drawMask | QXDrawPageBackground);
    context->setSharesLevelStyles(true);
    return context;
}

// The scale shown in a suggestion: the largest with two decimals (more for a smaller one) not above `scale`.
std::string suggestedScale(double scale) {
    for (double unit = 100; unit <= 1e6; unit *= 10)
        if (const double shown = std::floor(scale * unit) / unit; shown > 0) {
            std::ostringstream text;
            text << shown;
            return text.str();
        }
    return {};
}

platform::Image imageOfBitmap(const std::shared_ptr<platform::BitmapImageRep>& bitmap) {
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    return image;
}

} // namespace

platform::Size QXMapPreview::fitSize(platform::Size size, platform::Size maximum) {
    if (!(maximum.width > 0))
        return size;
    if (size.width > maximum.width) {
        size.height = size.height / float(size.width / maximum.width);
        size.width = maximum.width;
    }
    if (size.height > maximum.height) {
        size.width = size.width / float(size.height / maximum.height);
        size.height = maximum.height;
    }
    return size;
}

std::optional<QXMapPreview::PixelSize> QXMapPreview::rasterSize(platform::Size points, double scale,
                                                                platform::Image::FileType type, Raster raster,
                                                                std::string* refusal) {
    const double width = std::max(1.0, std::ceil(points.width * scale));
    const double height = std::max(1.0, std::ceil(points.height * scale));
    const bool banded = raster == Raster::Banded;
    const double widest = double(platform::BitmapImageRep::MaximumSide);
    // A band's rows are placed by translating the whole picture: its height is bounded by the drawing library's
    // fixed-point coordinates, as a page's side is. One bitmap is bounded by its side and by memory.
    const double highest = !banded ? widest
                           : type == platform::Image::FileType::JPEG ? double(MaximumJPEGSide)
                                                                     : MaximumVectorSide;
    const double memory = banded ? 1.0 : std::sqrt(MaximumPixels / (width * height));
    if (width <= widest && height <= highest && memory >= 1)
        return PixelSize{int(width), int(height)};
    if (refusal) {
        auto count = [](double value) { return std::to_string(int64_t(value)); };
        const double fits = scale * std::min({widest / std::max(1.0, points.width * scale),
                                              highest / std::max(1.0, points.height * scale),
                                              memory});
        const std::string smaller = suggestedScale(fits);
        // A PDF page of the same size, when it can have one.
        const bool vector = std::max(points.width, points.height) * scale <= MaximumVectorSide;
        std::string instead = vector ? "export it as PDF" : "";
        if (!smaller.empty())
            instead += (vector ? ", or " : "export it ") + std::string("at a scale of ") + smaller + " or less";
        *refusal = "The picture would be " + count(width) + " by " + count(height) +
                   " pixels, too large to be made (at most " + count(widest) + " pixels wide" +
                   (banded ? " and " + count(highest) + " high"
                           : ", " + count(highest) + " high and " + count(MaximumPixels / 1e6) + " million pixels in all") +
                   ")" + (instead.empty() ? "." : ": " + instead + ".");
    }
    return std::nullopt;
}

std::string QXMapPreview::pictureLayoutName(int64_t layout) {
    switch (layout) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return QXDocumentNode::layoutNameForLayout(layout);
    default:
        return "mindmap";
    }
}

namespace {

// What an export picture of the map draws: the context, the canvas rectangle of its cells (empty for an empty map)
// and the picture's pixel size.
struct ExportPictureFrame {
    std::shared_ptr<QXLayoutContext> context;
    platform::Rect cells;
    bool empty = true;
    // Too large to be made: nothing is drawn.
    bool refused = false;
    platform::Size fitted;
    int width = 1;
    int height = 1;
    platform::Color fill;
};

ExportPictureFrame exportPictureFrame(std::shared_ptr<QXLayoutContext> context, platform::Size maximum,
                                      platform::Image::FileType type, QXMapPreview::Raster raster,
                                      std::string* warning) {
    ExportPictureFrame frame;
    frame.context = std::move(context);
    frame.cells = frame.context->cellsBounds();
    frame.empty = frame.cells.isEmpty() || frame.cells.width() <= 0 || frame.cells.height() <= 0;
    frame.fitted = frame.empty ? EmptyPage : QXMapPreview::fitSize(frame.cells.size, maximum);
    const auto size = QXMapPreview::rasterSize(frame.fitted, 1, type, raster, warning);
    frame.refused = !size;
    frame.width = size ? size->width : 1;
    frame.height = size ? size->height : 1;
    frame.fill = frame.context->documentPageColor().value_or(platform::Color::whiteColor());
    return frame;
}

// The laid-out map fitted into the maximum, drawn at that size into one bitmap; none when it is too large. The
// context stays laid out. With `reuseRepeatedShapes`, shapes drawn again at the same place are blended from the
// coverage kept for them (within a level or two of rasterising them again).
std::optional<platform::Image> drawnPicture(const std::shared_ptr<QXLayoutContext>& context, platform::Size maximum,
                                            std::string* warning, bool reuseRepeatedShapes = false) {
    const auto frame =
        exportPictureFrame(context, maximum, platform::Image::FileType::PNG, QXMapPreview::Raster::Whole, warning);
    if (frame.refused)
        return std::nullopt;
    auto bitmap = platform::BitmapImageRep::make(frame.width, frame.height);
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        graphics->setReusesRepeatedShapes(reuseRepeatedShapes);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(frame.fill);
        graphics->fillRect({0, 0, double(frame.width), double(frame.height)});
        if (!frame.empty) {
            const double scale = frame.fitted.width / frame.cells.width();
            graphics->scale(scale, scale);
            graphics->translate(-frame.cells.minX(), -frame.cells.minY());
            frame.context->drawRect(frame.cells);
        }
    }
    return imageOfBitmap(bitmap);
}

// Measures text in fonts under `smallest` points from its characters' advances alone, shaping none: at a picture's
// scale such text is well under a pixel high, so its layout is off by far less than a pixel. Larger text is measured
// by the shared measurer, which draws only the text in fonts of `drawFrom` points or more.
class GlanceMeasurer final : public QXTextMeasurer {
public:
    explicit GlanceMeasurer(double smallest) : m_smallest(smallest) {}

    void drawFrom(double points) { m_drawnFrom = points; }

    // The largest font of the text measured from advances, in points; 0 when none was.
    double largestGlanced() const {
        std::lock_guard lock(m_mutex);
        return m_largest;
    }

    // Whether every text in fonts of `smallest` points or more was answered as the shared measurer answers it, so
    // that a layout shaping that text would come out the same. Each font size keeps its first texts to check; one
    // with more is taken as answered otherwise.
    bool answeredAsShapedFrom(double smallest) const {
        std::lock_guard lock(m_mutex);
        for (const auto& [size, asked] : m_asked) {
            if (size < smallest)
                continue;
            if (asked.count > asked.calls.size())
                return false;
            for (const Call& call : asked.calls) {
                const QXTextAttributes& attributes = m_attributes[call.attributes];
                const std::string text(call.text);
                if (!sameLayout(QXTextMeasurer::shared().layout(text, attributes, call.width),
                                glanced(text, attributes, metricsOf(attributes), call.width)))
                    return false;
            }
        }
        return true;
    }

    // The text's font size in points: the system font's when it names none.
    static double pointSize(const QXTextAttributes& attributes) {
        static const platform::Font systemFont = platform::Font::systemFont();
        return (attributes.font ? *attributes.font : systemFont).pointSize();
    }

    Layout layout(const std::string& text, const QXTextAttributes& attributes, double width) const override {
        const double size = pointSize(attributes);
        if (text.empty() || !(size < m_smallest))
            return QXTextMeasurer::shared().layout(text, attributes, width);
        std::lock_guard lock(m_mutex);
        m_largest = std::max(m_largest, size);
        // Texts mostly come in the font of the one before: its metrics and record are looked up again only for
        // another font.
        const void* face = attributes.font ? attributes.font->identity() : nullptr;
        const double fontSize = attributes.font ? attributes.font->pointSize() : 0;
        if (!m_recent.metrics || m_recent.face != face || m_recent.fontSize != fontSize || m_recent.size != size)
            m_recent = {face, fontSize, size, &metricsOf(attributes), &m_asked[size]};
        Asked& asked = *m_recent.asked;
        if (++asked.count <= KeptPerSize)
            asked.calls.push_back({kept(text), indexOf(attributes), width});
        return glanced(text, attributes, *m_recent.metrics, width);
    }

    void draw(const std::string& text, const QXTextAttributes& attributes, double width,
              platform::Point topLeft) const override {
        if (pointSize(attributes) < m_drawnFrom)
            return;
        QXTextMeasurer::shared().draw(text, attributes, width, topLeft);
    }

private:
    // A font's line height and the advances of its ASCII characters, each measured once.
    struct Metrics {
        const void* face = nullptr;
        double pointSize = 0;
        std::optional<platform::Font> font; // keeps the face, and so its identity, alive
        double lineHeight = 0;
        double em = 0;
        double advances[128] = {};
        // What a pair of printable characters adds to their advances, measured when first met. The first row,
        // for a character after none, adds nothing.
        std::vector<float> kerning = [] {
            std::vector<float> pairs(128 * 128, std::numeric_limits<float>::quiet_NaN());
            std::fill_n(pairs.begin(), 128, 0.0f);
            return pairs;
        }();
        // The same measures in whole units of 1/1024 point, the text library's own: what byte `b` adds after the
        // printable character `c` (0 for none) is in units[c * 256 + b], its advance and their kerning, or
        // Unmeasured while that kerning is not known; a line break is never summed there. nextRow[b] is the row
        // for the byte after `b`. Kept only while every measure is whole (`whole`).
        bool whole = false;
        std::vector<int32_t> units;
        uint16_t nextRow[256] = {};
    };

    // Sums in whole units stay exact in 32 bits over a run of up to WholeRunBytes bytes, each adding less than
    // WholeUnitBound; a run meeting an Unmeasured entry sums to more than any such run.
    static constexpr double UnitsPerPoint = 1024;
    static constexpr int32_t WholeUnitBound = 1 << 20;
    static constexpr size_t WholeRunBytes = 511;
    static constexpr int32_t Unmeasured = 1 << 30;
    static constexpr int64_t MeasuredBelow = int64_t(WholeUnitBound) * int64_t(WholeRunBytes);

    // The measure in whole units; none when it is not a whole number of them or not well within the bound.
    static std::optional<int32_t> wholeUnits(double points) {
        const double units = points * UnitsPerPoint;
        if (!(std::fabs(units) < WholeUnitBound / 2) || units != std::trunc(units))
            return std::nullopt;
        return int32_t(units);
    }

    // Sets what the printable byte `second` adds after `first` in whole units from the measures of the pair.
    static void setWholePair(Metrics& metrics, unsigned char first, unsigned char second) {
        if (!metrics.whole)
            return;
        const auto advance = wholeUnits(metrics.advances[second]);
        const auto kerning = wholeUnits(double(metrics.kerning[first * 128 + second]));
        if (!advance || !kerning) {
            metrics.whole = false;
            metrics.units.clear();
            return;
        }
        metrics.units[first * 256 + second] = *advance + *kerning;
    }

    // The whole-unit table of measured metrics; none kept when a measure is not whole.
    static void prepareWholeUnits(Metrics& metrics) {
        const auto em = wholeUnits(metrics.em);
        const auto accented = wholeUnits(metrics.advances[size_t('o')]);
        metrics.whole = em && accented;
        if (!metrics.whole)
            return;
        metrics.units.assign(128 * 256, 0);
        for (unsigned byte = 0; byte < 256; ++byte) {
            const bool printable = byte - 0x20u < 0x7Fu - 0x20u;
            metrics.nextRow[byte] = uint16_t(printable ? byte * 256 : 0);
            for (unsigned row = 0; row < 128; ++row)
                metrics.units[row * 256 + byte] = printable ? Unmeasured
                                                  : byte == '\n' ? Unmeasured
                                                  : byte >= 0xE0  ? *em
                                                  : byte >= 0xC0  ? *accented
                                                                  : 0;
        }
        // After none, a character adds its advance alone; other pairs are set as they are measured.
        for (unsigned byte = 0x20; byte < 0x7F; ++byte)
            setWholePair(metrics, 0, static_cast<unsigned char>(byte));
    }

    // The width addAdvances sums for the bytes [i, stop) from none before, summed in whole units: every measure is
    // a whole number of units and every partial sum is far inside a double's exact integers, so the double sum
    // is exact too and the two are the same number. None when a measure is not whole, the run is long, or it
    // holds a pair not measured yet or a line break.
    static std::optional<double> wholeWidth(const unsigned char* bytes, size_t i, size_t stop, const Metrics& metrics) {
        if (!metrics.whole || stop - i > WholeRunBytes)
            return std::nullopt;
        const int32_t* units = metrics.units.data();
        const uint16_t* nextRow = metrics.nextRow;
        int64_t sum = 0;
        unsigned row = 0;
        // Each byte's row comes from the byte alone, so only the sum runs from byte to byte.
        const auto add = [&](unsigned byte) {
            sum += units[row + byte];
            row = nextRow[byte];
        };
        for (; i + 4 <= stop; i += 4) {
            add(bytes[i]);
            add(bytes[i + 1]);
            add(bytes[i + 2]);
            add(bytes[i + 3]);
        }
        for (; i < stop; ++i)
            add(bytes[i]);
        if (sum >= MeasuredBelow)
            return std::nullopt;
        return double(sum) / UnitsPerPoint;
    }

    // Measures the pair's kerning and keeps it; met once per pair, so kept out of the loop over characters.
    [[gnu::noinline]] static float measuredKerning(Metrics& metrics, const QXTextAttributes& attributes,
                                                   unsigned char first, unsigned char second) {
        const char pair[] = {char(first), char(second), 0};
        float& known = metrics.kerning[first * 128 + second];
        known = float(QXTextMeasurer::shared().layout(pair, attributes, 0).usedSize().width -
                      metrics.advances[first] - metrics.advances[second]);
        setWholePair(metrics, first, second);
        return known;
    }

    struct Call {
        std::string_view text; // in m_keptTexts
        size_t attributes = 0; // in m_attributes
        double width = 0;
    };
    struct Asked {
        size_t count = 0;
        std::vector<Call> calls;
    };
    static constexpr size_t KeptPerSize = 20000;
    static constexpr size_t KeptTextsBlock = 64 * 1024;

    // A copy of the text among the kept texts: blocks filled one after another and never moved, rather than a
    // copy of each text on its own.
    std::string_view kept(const std::string& text) const {
        if (m_keptTexts.empty() || m_keptTexts.back().capacity() - m_keptTexts.back().size() < text.size())
            m_keptTexts.emplace_back().reserve(std::max(KeptTextsBlock, text.size()));
        std::string& block = m_keptTexts.back();
        const size_t start = block.size();
        block += text;
        return std::string_view(block).substr(start, text.size());
    }

    // Adds the advances of the characters from `i` to `stop`, and the kerning of each printable pair, to `natural`;
    // stops before a printable character whose pair is not measured yet and returns its place (`stop` when none).
    // The sum wholeWidth answers where it can; texts with a pair not measured yet or a measure not whole pass here.
    [[gnu::noinline]] static size_t addAdvances(const unsigned char* bytes, size_t i, size_t stop,
                                                const Metrics& metrics, double& natural, unsigned char& previous) {
        double sum = natural;
        unsigned last = previous;
        const double* advances = metrics.advances;
        const float* pairs = metrics.kerning.data();
        const double em = metrics.em, accented = metrics.advances[size_t('o')];
        for (; i < stop; ++i) {
            const unsigned byte = bytes[i];
            if (byte - 0x20u < 0x7Fu - 0x20u) {
                const float known = pairs[last * 128 + byte];
                if (std::isnan(known)) [[unlikely]]
                    break;
                sum += advances[byte];
                sum += known;
                last = byte;
                continue;
            }
            last = 0;
            if (byte >= 0xE0)
                sum += em;
            else if (byte >= 0xC0)
                sum += accented;
        }
        natural = sum;
        previous = static_cast<unsigned char>(last);
        return i;
    }

    // Each paragraph on lines of one height, wrapped as often as its width needs.
    static Layout glanced(const std::string& text, const QXTextAttributes& attributes, Metrics& metrics,
                          double width) {
        Layout result;
        double y = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        // Most texts are one paragraph of pairs measured before: summed whole, with no search for line breaks.
        const std::optional<double> single = wholeWidth(bytes, 0, text.size(), metrics);
        for (size_t start = 0;;) {
            const size_t end = single ? std::string::npos : text.find('\n', start);
            const size_t stop = end == std::string::npos ? text.size() : end;
            double natural = 0;
            if (single)
                natural = *single;
            else if (const auto whole = wholeWidth(bytes, start, stop, metrics))
                natural = *whole;
            else {
                unsigned char previous = 0;
                // A pair met for the first time is measured and added as the loop would add it, and the loop goes
                // on.
                for (size_t i = addAdvances(bytes, start, stop, metrics, natural, previous); i < stop;
                     i = addAdvances(bytes, i + 1, stop, metrics, natural, previous)) {
                    const unsigned char byte = bytes[i];
                    natural += metrics.advances[byte];
                    natural += measuredKerning(metrics, attributes, previous, byte);
                    previous = byte;
                }
            }
            const bool wraps = width > 0 && natural > width;
            const int count = wraps ? int(std::ceil(natural / width)) : 1;
            const size_t length = (end == std::string::npos ? stop : stop + 1) - start;
            for (int i = 0; i < count; ++i) {
                Line line;
                line.start = start;
                line.length = i == count - 1 ? length : 0;
                line.y = y;
                line.height = metrics.lineHeight;
                line.usedWidth = stop == start ? 0 : wraps ? width : natural;
                result.lines.push_back(line);
                y += line.height;
            }
            if (end == std::string::npos)
                return result;
            start = end + 1;
        }
    }

    // The attributes measuring reads, kept once for the texts to check.
    size_t indexOf(const QXTextAttributes& attributes) const {
        const auto alignment = [](const QXTextAttributes& a) {
            return a.paragraphStyle ? int(a.paragraphStyle->alignment) : -1;
        };
        for (size_t i = 0; i < m_attributes.size(); ++i) {
            const QXTextAttributes& known = m_attributes[i];
            if ((known.font ? known.font->identity() : nullptr) ==
                    (attributes.font ? attributes.font->identity() : nullptr) &&
                (known.font ? known.font->pointSize() : 0) == (attributes.font ? attributes.font->pointSize() : 0) &&
                alignment(known) == alignment(attributes) && known.underlineStyle == attributes.underlineStyle &&
                known.strikethroughStyle == attributes.strikethroughStyle)
                return i;
        }
        m_attributes.push_back(attributes);
        return m_attributes.size() - 1;
    }

    static bool sameLayout(const Layout& a, const Layout& b) {
        return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(),
                          [](const Line& x, const Line& y) {
                              return x.start == y.start && x.length == y.length && x.y == y.y &&
                                     x.height == y.height && x.usedWidth == y.usedWidth;
                          });
    }

    Metrics& metricsOf(const QXTextAttributes& attributes) const {
        const void* face = attributes.font ? attributes.font->identity() : nullptr;
        const double size = attributes.font ? attributes.font->pointSize() : 0;
        for (auto& known : m_metrics)
            if (known.face == face && known.pointSize == size)
                return known;
        Metrics& metrics = m_metrics.emplace_back();
        metrics.face = face;
        metrics.pointSize = size;
        metrics.font = attributes.font;
        auto& shared = QXTextMeasurer::shared();
        metrics.lineHeight = shared.layout("X", attributes, 0).usedSize().height;
        for (int c = ' '; c < 0x7F; ++c)
            metrics.advances[c] = shared.layout(std::string(1, char(c)), attributes, 0).usedSize().width;
        metrics.em = pointSize(attributes);
        prepareWholeUnits(metrics);
        return metrics;
    }

    const double m_smallest;
    double m_drawnFrom = 0;
    mutable std::mutex m_mutex;
    mutable double m_largest = 0;
    mutable std::deque<Metrics> m_metrics;
    mutable std::map<double, Asked> m_asked;
    // The font of the text measured last, with its metrics and record.
    struct Recent {
        const void* face = nullptr;
        double fontSize = 0;
        double size = 0;
        Metrics* metrics = nullptr;
        Asked* asked = nullptr;
    };
    mutable Recent m_recent;
    mutable std::vector<QXTextAttributes> m_attributes;
    // The texts kept to check (a string's buffer stays where it is when the string is moved).
    mutable std::vector<std::string> m_keptTexts;
};

} // namespace

std::optional<platform::Image> QXMapPreview::exportPicture(QXDocumentNode& node, const std::string& layoutName,
                                                           int32_t drawMask, platform::Size maximum,
                                                           const std::string& rootBranchId,
                                                           std::string* warning) {
    auto context = pictureContext(node, layoutName, drawMask, rootBranchId);
    auto picture = drawnPicture(context, maximum, warning);
    context->invalidate();
    return picture;
}

platform::Data QXMapPreview::pngPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                        platform::Size maximum, const std::string& rootBranchId,
                                        std::string* warning) {
    return bandedPicture(node, layoutName, drawMask, maximum, platform::Image::FileType::PNG, 0, rootBranchId,
                         warning);
}

platform::Data QXMapPreview::bandedPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                           platform::Size maximum, platform::Image::FileType type,
                                           double jpegQuality, const std::string& rootBranchId,
                                           std::string* warning) {
    const auto frame = exportPictureFrame(pictureContext(node, layoutName, drawMask, rootBranchId), maximum, type,
                                          Raster::Banded, warning);
    if (frame.refused) {
        frame.context->invalidate();
        return {};
    }
    if (frame.empty) {
        auto page = platform::BitmapImageRep::make(frame.width, frame.height);
        {
            auto graphics = platform::Graphics::withBitmap(page);
            platform::Graphics::CurrentScope scope(*graphics);
            graphics->setFillColor(frame.fill);
            graphics->fillRect({0, 0, double(frame.width), double(frame.height)});
        }
        return platform::Image::encode(*page, type, jpegQuality);
    }
    const double scale = frame.fitted.width / frame.cells.width();
    platform::Data data =
        type == platform::Image::FileType::PNG
            ? QXMapPNGExport::pngOfCanvasRect(*frame.context, frame.cells, scale, frame.width, frame.height,
                                              frame.fill)
            : QXMapPNGExport::pictureOfCanvasRect(*frame.context, frame.cells, scale, frame.width, frame.height,
                                                  type == platform::Image::FileType::JPEG
                                                      ? platform::ImageRowWriter::Format::JPEG
                                                      : platform::ImageRowWriter::Format::TIFF,
                                                  jpegQuality, frame.fill);
    frame.context->invalidate();
    return data;
}

std::optional<platform::Image> QXMapPreview::printPicture(QXWindowControlling& window, platform::Size maximum,
                                                          std::string* warning) {
    auto* print = window.documentPrintView();
    if (!print)
        return std::nullopt;
    print->setNeededForPrinting(true);
    const platform::Rect frame = print->printFrame();
    const bool empty = !(frame.width() > 0) || !(frame.height() > 0);
    platform::Size fitted = EmptyPage;
    if (!empty) {
        fitted = fitSize(frame.size, maximum);
        if (!rasterSize({std::ceil(fitted.width), std::ceil(fitted.height)}, 1, platform::Image::FileType::PNG,
                        Raster::Whole, warning)) {
            print->setNeededForPrinting(false);
            return std::nullopt;
        }
    }
    const int width = std::max(1, int(std::ceil(fitted.width)));
    const int height = std::max(1, int(std::ceil(fitted.height)));
    auto bitmap = platform::BitmapImageRep::make(width, height);
    {
        // The print picture is drawn top-down, as the print view lays it out.
        auto graphics = platform::Graphics::withBitmap(bitmap, true);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(platform::Color::whiteColor());
        graphics->fillRect({0, 0, double(width), double(height)});
        if (!empty) {
            graphics->scale(fitted.width / frame.width(), fitted.height / frame.height());
            print->drawPicture(frame);
        }
    }
    print->setNeededForPrinting(false);
    return imageOfBitmap(bitmap);
}

std::optional<platform::Image> QXMapPreview::printPicture(QXDocumentNode& node, int64_t layout, platform::Size maximum,
                                                          std::string* warning) {
    QXGanttPrintChart::registerWithPrintJobs();
    QXPrintJob job(std::static_pointer_cast<QXDocumentNode>(node.shared_from_this()), int(layout),
                   platform::PrintInfo::sharedPrintInfo());
    return printPicture(job, maximum, warning);
}

platform::Data QXMapPreview::pdfOfPicture(const platform::Image& picture) {
    const platform::Size page = picture.size();
    auto graphics = platform::Graphics::pdfWithData(page);
    graphics->setDrawingToScreen(false);
    {
        platform::Graphics::CurrentScope scope(*graphics);
        picture.drawInRect({{0, 0}, page});
    }
    return graphics->finish();
}

platform::Data QXMapPreview::jpegPreview(QXDocumentNode& node, const std::string& layoutName,
                                         platform::Size maximum) {
    auto picture = exportPicture(node, layoutName, AllIncluded, maximum);
    return picture ? picture->jpegRepresentation(0.8) : platform::Data();
}

platform::Data QXMapPreview::pngPreview(QXDocumentNode& node, const std::string& layoutName, platform::Size maximum) {
    return pngPicture(node, layoutName, AllIncluded, maximum);
}

platform::Data QXMapPreview::layoutThumbnail(int64_t layout) {
    const char* name = layout == 7   ? "doc_thumbnail_gantt"
                       : layout == 4 ? "doc_thumbnail_timeline"
                       : layout == 3 ? "doc_thumbnail_outline"
                                     : "doc_thumbnail_mindmap";
    auto image = platform::Image::named(name);
    return image ? image->pngRepresentation() : platform::Data();
}

std::shared_ptr<QXTextMeasurer> QXMapPreview::advanceMeasurer() {
    return std::make_shared<GlanceMeasurer>(std::numeric_limits<double>::infinity());
}

void QXMapPreview::storePreviewImages(QXDocumentNode& node, std::shared_ptr<QXLayoutContext>* kept) {
    if (auto thumbnail = layoutThumbnail(node.documentLayout()); !thumbnail.empty())
        node.setDataNamed(thumbnail, "thumbnail");
    // The canvas lays out by recursion: a map nested deeper than any drawn map is saved without a preview.
    for (const auto& branch : node.allBranches())
        if (branch->level() > 1000)
            return;
    if (isPrintPictureLayout(node.documentLayout())) {
        if (auto preview = printPicture(node, node.documentLayout(), {PreviewSide, PreviewSide}))
            node.setDataNamed(preview->jpegRepresentation(0.8), "preview");
        return;
    }
    // The first layout measures all text from its characters' advances and gives the preview's scale; text whose
    // font is under half a pixel at that scale cannot show and is not drawn, and when larger text was measured
    // otherwise than shaping measures it, the map is laid out again with it shaped.
    const std::string layoutName = pictureLayoutName(node.documentLayout());
    auto glance = std::make_shared<GlanceMeasurer>(std::numeric_limits<double>::infinity());
    auto context = pictureContext(node, layoutName, AllIncluded, {});
    context->setTextMeasurer(glance);
    if (const platform::Rect cells = context->cellsBounds(); cells.width() > 0 && cells.height() > 0) {
        const double scale = fitSize(cells.size, {PreviewSide, PreviewSide}).width / cells.width();
        const double smallest = 0.5 / scale;
        if (!(glance->largestGlanced() < smallest) && !glance->answeredAsShapedFrom(smallest)) {
            context->invalidate();
            context = pictureContext(node, layoutName, AllIncluded, {});
            glance = std::make_shared<GlanceMeasurer>(smallest);
            context->setTextMeasurer(glance);
        }
        glance->drawFrom(smallest);
    }
    context->setAveragesTinyShapes(true);
    if (auto preview = drawnPicture(context, {PreviewSide, PreviewSide}, nullptr, true))
        if (auto data = preview->jpegRepresentation(0.8); !data.empty())
            node.setDataNamed(data, "preview");
    if (kept) {
        *kept = std::move(context);
        return;
    }
    context->invalidate();
    context.reset();
    glance.reset();
    // The cells of a large map leave their memory scattered among the document's; handed back, the save that
    // follows does not grow the process past them.
    malloc_trim(0);
}

namespace {

// The map drawn on one page of the vector output `open` makes for the page size, with its layout let go before the
// output is completed; null when no output was made.
std::unique_ptr<platform::Graphics>
drawnPDFPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask, const std::string& rootBranchId,
                const std::function<std::unique_ptr<platform::Graphics>(platform::Size)>& open,
                platform::Error* error) {
    auto context = pictureContext(node, layoutName, drawMask, rootBranchId);
    platform::Rect cells = context->cellsBounds();
    const bool empty = cells.isEmpty() || cells.width() <= 0 || cells.height() <= 0;
    const platform::Size page = empty ? EmptyPage : cells.size;
    // Refused before anything is drawn or written.
    if (std::max(page.width, page.height) > QXMapPreview::MaximumVectorSide) {
        platform::Error refusal = errorWithFailureReason(
            "The picture of " + std::to_string(int64_t(std::ceil(page.width))) + " by " +
            std::to_string(int64_t(std::ceil(page.height))) + " points is too large for a PDF page (at most " +
            std::to_string(int64_t(QXMapPreview::MaximumVectorSide)) + " points a side).");
        refusal.code = QXMapPreview::PictureTooLargeError;
        platform::setError(error, refusal);
        context->invalidate();
        return nullptr;
    }
    auto graphics = open(page);
    if (graphics) {
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(context->documentPageColor().value_or(platform::Color::whiteColor()));
        graphics->fillRect({0, 0, page.width, page.height});
        if (!empty) {
            graphics->translate(-cells.minX(), -cells.minY());
            context->drawRect(cells);
        }
    }
    // The page holds everything drawn: the cells are not needed while it is written out.
    context->invalidate();
    return graphics;
}

} // namespace

platform::Data QXMapPreview::pdfPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                        const std::string& rootBranchId) {
    auto graphics = drawnPDFPicture(
        node, layoutName, drawMask, rootBranchId,
        [](platform::Size page) { return platform::Graphics::pdfWithData(page); }, nullptr);
    return graphics ? graphics->finish() : platform::Data();
}

bool QXMapPreview::writePDFPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                   const std::string& rootBranchId, const std::string& path, platform::Error* error) {
    auto graphics = drawnPDFPicture(
        node, layoutName, drawMask, rootBranchId,
        [&](platform::Size page) { return platform::Graphics::pdfWithFile(path, page, error); }, error);
    return graphics && !graphics->finish(error).empty();
}
