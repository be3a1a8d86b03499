/*
 * Draws the parts that controls share, in colours and fonts taken from one process-wide
 * Appearance. Label drawing lays the text out, centres it vertically and, while a collector is in
 * place, measures the whole text again and passes it to noteIfCut. The collector and the shown
 * area are file-wide state that the scope classes save on construction and put back on
 * destruction, so scopes must end in the reverse order of their start.
 */
#include "platform/ui/ControlDrawing.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform::controlLook {

namespace {

Appearance& currentAppearance() {
    static Appearance look;
    return look;
}

bool s_recordsCutLabels = false;
// Null means nobody is collecting, and the label functions then skip the extra measuring.
std::vector<CutLabel>* s_cutLabels = nullptr;
// In window coordinates; when empty, nothing limits what shows.
std::optional<Rect> s_shownArea;

// Notes a label whose whole text would stand in `whole` (current drawing's coordinates), given `given`, as cut where
// it is wider or taller than that or reaches beyond the shown area. It is noted by the part that shows, which the
// next drawing of that part notes afresh; a label that shows nothing (scrolled or slid away) is not noted.
void noteIfCut(const std::string& text, const Rect& whole, const Rect& given) {
    Graphics* g = Graphics::current();
    if (!s_cutLabels || !g || !g->isDrawingToScreen())
        return;
    // Half a point is the rounding of a layout; a line may lose its leading, never its letters.
    constexpr double slack = 0.5, leading = 3;
    const AffineTransform toWindow = g->currentTransform();
    const Rect inWindow = transformRect(toWindow, whole);
    const Rect shown = s_shownArea ? inWindow.intersection(*s_shownArea) : inWindow;
    if (shown.isEmpty())
        return;
    // In a rect 50 wide, a text of 50.4 passes and one of 51 is cut. The shown area is widened by
    // the same allowances before the containment test.
    const bool cut = whole.width() > given.width() + slack || whole.height() > given.height() + leading ||
                     (s_shownArea && !s_shownArea->insetBy(-slack, -leading).contains(inWindow));
    if (cut)
        s_cutLabels->push_back({text, shown, std::min(given.width(), shown.width()), whole.width()});
}

} // namespace

const Appearance& appearance() {
    return currentAppearance();
}

void setAppearance(const Appearance& look) {
    if (look == currentAppearance())
        return;
    // Stored before posting, so observers that redraw at once read the new look.
    currentAppearance() = look;
    NotificationCenter::defaultCenter().post(AppearanceDidChangeNotification);
}

Font labelFont(const Font& font) {
    const Appearance& look = currentAppearance();
    if (look.fontFamily.empty() && look.fontScale == 1)
        return font;
    // A scale of zero or less counts as 1. At scale 1.5 a 12 point font becomes 18.
    double size = font.pointSize() * (look.fontScale > 0 ? look.fontScale : 1);
    // If the family can't be found, the caller's own font is used at the new size.
    if (!look.fontFamily.empty())
        if (auto scaled = Font::withName(look.fontFamily, size))
            return *scaled;
    return font.withSize(size);
}

Color accent() {
    return currentAppearance().accent.value_or(Color::rgb(0.18, 0.45, 0.85));
}
Color windowBackground() {
    return currentAppearance().dark ? Color::gray(0.19) : Color::gray(0.93);
}
Color textBackground() {
    return currentAppearance().dark ? Color::gray(0.12) : Color::whiteColor();
}
double scaled(double length) {
    // Rounds up and never shrinks: 18 at scale 1.25 is 22.5 and gives 23, while at scale 0.8 it
    // stays 18.
    return std::ceil(length * std::max(1.0, currentAppearance().fontScale));
}
Color face(bool pressed, bool enabled) {
    if (currentAppearance().dark) {
        // Disabled is tested first, so a disabled control shows no pressed face.
        if (!enabled)
            return Color::gray(0.2);
        return pressed ? Color::gray(0.38) : Color::gray(0.27);
    }
    if (!enabled)
        return Color::gray(0.95);
    return pressed ? Color::gray(0.78) : Color::whiteColor();
}
Color border(bool enabled) {
    if (currentAppearance().dark)
        return enabled ? Color::gray(0.5) : Color::gray(0.3);
    return enabled ? Color::gray(0.6) : Color::gray(0.8);
}
Color text(bool enabled) {
    if (currentAppearance().dark)
        return enabled ? Color::gray(0.95) : Color::gray(0.5);
    return enabled ? Color::blackColor() : Color::gray(0.6);
}

void drawBezel(const Rect& rect, const Color& fill, const Color& stroke, double radius) {
    // A line one point wide is centred on its path, so the half-point inset keeps it within rect
    // and on whole points.
    Rect inner = rect.insetBy(0.5, 0.5);
    BezierPath path = BezierPath::withRoundedRect(inner, radius, radius);
    fill.setFill();
    path.fill();
    stroke.setStroke();
    path.setLineWidth(1);
    path.stroke();
}

void drawFocusRing(const Rect& rect, double radius) {
    // Inset by half the line width of 2, so the ring's outer edge lies on rect.
    BezierPath ring = BezierPath::withRoundedRect(rect.insetBy(1, 1), radius, radius);
    ring.setLineWidth(2);
    accent().setStroke();
    ring.stroke();
}

void drawLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
               TextAlignment alignment) {
    if (text.empty() || rect.isEmpty())
        return;
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    attributes.foregroundColor = color;
    LayoutParagraphStyle paragraph;
    paragraph.alignment = alignment;
    paragraph.lineBreakMode = LineBreakMode::TruncatingTail;
    TextLayout layout(text, attributes, paragraph);
    double height = layout.exactSizeWithWidth(rect.width()).height;
    // Text 15 high in a rect 24 high gives 4.5, floored to 4. Text taller than the rect gets 0 and
    // starts at the top.
    double inset = std::max(0.0, std::floor((rect.height() - height) / 2));
    Graphics* g = Graphics::current();
    bool flipped = g && g->isFlipped();
    // The inset must come off the top edge, which is minY in a flipped drawing and maxY otherwise;
    // there, reducing the height is enough to lower it.
    Rect box = flipped ? Rect{rect.minX(), rect.minY() + inset, rect.width(), rect.height() - inset}
                       : Rect{rect.minX(), rect.minY(), rect.width(), rect.height() - inset};
    layout.drawInRect(box);
    if (s_cutLabels) {
        // Measured without a width limit, because the layout above is truncated and would hide how
        // much room the text needs.
        const Size whole = layout.exactSizeWithWidth();
        const double left = alignment == TextAlignment::Center  ? rect.midX() - whole.width / 2
                            : alignment == TextAlignment::Right ? rect.maxX() - whole.width
                                                                : rect.minX();
        // A text that fits sits where its alignment puts it: 40 wide, right-aligned in 0 to 100,
        // it starts at 60. A wider one starts at the left edge, since truncation takes its tail;
        // clamp would also get its bounds reversed there.
        const double x = whole.width <= rect.width() ? std::clamp(left, rect.minX(), rect.maxX() - whole.width)
                                                     : rect.minX();
        const double y = flipped ? box.minY() : box.maxY() - whole.height;
        noteIfCut(text, {x, y, whole.width, whole.height}, rect);
    }
}

void drawWrappedLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                      TextAlignment alignment) {
    if (text.empty() || rect.isEmpty())
        return;
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    attributes.foregroundColor = color;
    LayoutParagraphStyle paragraph;
    paragraph.alignment = alignment;
    TextLayout layout(text, attributes, paragraph);
    const Size size = layout.paragraphSizeWithWidth(rect.width());
    const double inset = std::max(0.0, std::floor((rect.height() - size.height) / 2));
    Graphics* g = Graphics::current();
    const bool flipped = g && g->isFlipped();
    const Rect box = flipped ? Rect{rect.minX(), rect.minY() + inset, rect.width(), rect.height() - inset}
                             : Rect{rect.minX(), rect.minY(), rect.width(), rect.height() - inset};
    layout.drawInRect(box);
    if (s_cutLabels) {
        // Its widest word decides whether a line is cut.
        double widest = 0;
        // Splits at spaces: "one two" gives 0 to 3, then 4 to 7, and start becomes 8, which ends
        // the loop. labelWidth applies the label font itself, so it takes the unscaled font;
        // passing attributes.font would scale it twice.
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find(' ', start), text.size());
            widest = std::max(widest, labelWidth(text.substr(start, end - start), font));
            start = end + 1;
        }
        // Line width is capped at the rect, so only a single word that can't be broken makes the
        // label too wide: a 95 wide word in a rect of 80 gives 95.
        const double width = std::max(widest, std::min(size.width, rect.width()));
        const double y = flipped ? box.minY() : box.maxY() - size.height;
        noteIfCut(text, {rect.midX() - width / 2, y, width, size.height}, rect);
    }
}

double labelWidth(const std::string& text, const Font& font) {
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    return TextLayout(text, attributes).exactSizeWithWidth().width;
}

double lineHeight(const Font& font) {
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    // The sample has a capital and a descender, but the result is the laid-out line's height, not
    // that of the letters.
    return TextLayout("Ag", attributes).exactSizeWithWidth().height;
}

void drawCheckMark(const Rect& box, bool mixed, const Color& color) {
    Graphics* g = Graphics::current();
    bool flipped = g && g->isFlipped();
    BezierPath path;
    path.setLineWidth(2);
    if (mixed) {
        path.moveTo({box.minX() + 3, box.midY()});
        path.lineTo({box.maxX() - 3, box.midY()});
    } else {
        // Turns a distance from the top edge into a coordinate, so the mark stands upright in
        // flipped and unflipped drawings. In a box 14 high its points lie 7, 10.5 and 3 below the
        // top.
        auto y = [&](double fromTop) { return flipped ? box.minY() + fromTop : box.maxY() - fromTop; };
        double h = box.height();
        path.moveTo({box.minX() + 3, y(h * 0.5)});
        path.lineTo({box.minX() + h * 0.42, y(h - 3.5)});
        path.lineTo({box.maxX() - 3, y(3)});
    }
    color.setStroke();
    path.stroke();
}

void setRecordsCutLabels(bool records) {
    // Only stores the wish; notes are taken when a CutLabelCollector is in place.
    s_recordsCutLabels = records;
}

bool recordsCutLabels() {
    return s_recordsCutLabels;
}

CutLabelCollector::CutLabelCollector(std::vector<CutLabel>& into) : m_previous(s_cutLabels) {
    // The vector is borrowed and must outlive the collector. A nested collector takes over until
    // it ends.
    s_cutLabels = &into;
}

CutLabelCollector::~CutLabelCollector() {
    s_cutLabels = m_previous;
}

DocumentTextScope::DocumentTextScope() : m_previous(s_cutLabels) {
    // Null switches noting off, though a collector created inside this scope would switch it on
    // again.
    s_cutLabels = nullptr;
}

DocumentTextScope::~DocumentTextScope() {
    s_cutLabels = m_previous;
}

ShownAreaScope::ShownAreaScope(const Rect& area) : m_previous(s_shownArea) {
    // Intersecting means a nested scope can only narrow the area, never show more than the one
    // around it.
    s_shownArea = s_shownArea ? s_shownArea->intersection(area) : area;
}

ShownAreaScope::~ShownAreaScope() {
    s_shownArea = m_previous;
}

void noteDrawnPart(const std::string& what, const Rect& rect) {
    // Passing the same rect twice rules out the size tests, leaving only the shown area to decide.
    if (s_cutLabels)
        noteIfCut(what, rect, rect);
}

} // namespace platform::controlLook
