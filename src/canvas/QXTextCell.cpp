/*
 * Measures, draws and spell-checks the text of one node, and lets floating comments be moved,
 * resized and edited. Everything rests on a lazy text layout: ensureText runs calcLayout when the
 * layout is stale, which copies the text, checks its spelling, settles the attributes and measures
 * it in a container 1200 wide. cellSize then narrows or widens that container to the wanted box
 * and wraps again only where needed, and layout stores the result as bounds and frame size. draw
 * and the hit tests for misspelled words use the same text, attributes and container width, so
 * these must change together.
 */
#include "canvas/QXTextCell.h"
#include "utilities/HSDateTimeFormatter.h"
#include "canvas/QXToolManager.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXSpellChecker.h"
#include "platform/ui/TextView.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "platform/ui/Event.h"

#include <cmath>
#include <cstdint>
#include <mutex>

using platform::Point;
using platform::Rect;
using platform::Size;

// A true result also guarantees a comment node, which the casts to QXReferenceNode elsewhere rely
// on.
bool QXTextCell::isFloating() const {
    auto* n = node();
    return n && n->isComment() && n->isFloating();
}

// Whatever is neither branch nor comment is styled as a connection label. Without a style or a
// node the attributes are empty.
QXTextAttributes QXTextCell::attributes() const {
    auto own = style();
    auto* n = node();
    if (!own || !n)
        return {};
    if (n->isBranch())
        return own->branchTextAttributes();
    if (n->isComment())
        return own->floatingTextAttributes();
    return own->connectionTextAttributes();
}

namespace {
// std::ceil, to the bit, without a library call: every cell's sizes are rounded up several times. Beyond 2^52 a
// double is whole already; the truncation keeps the sign of a zero from (-1, 0] as ceil does.
double ceiling(double x) {
    // Written as a negation so that NaN, which fails each comparison, returns here too and never
    // reaches the integer cast, where it would be undefined.
    if (!(std::fabs(x) < 4503599627370496.0))
        return x;
    const double truncated = double(int64_t(x));
    // 12.2 truncates to 12 and becomes 13, while -2.5 truncates to -2, which is already its
    // ceiling.
    if (truncated < x)
        return truncated + 1;
    return truncated == 0 ? std::copysign(0.0, x) : truncated;
}

// Decides whether cells may share one copy, so an attribute added to the type has to be compared
// here as well, or cells that differ in it would be drawn alike.
bool sameAttributes(const QXTextAttributes& a, const QXTextAttributes& b) {
    return a.font == b.font && a.paragraphStyle == b.paragraphStyle && a.foregroundColor == b.foregroundColor &&
           a.backgroundColor == b.backgroundColor && a.underlineStyle == b.underlineStyle &&
           a.strikethroughStyle == b.strikethroughStyle;
}

// One copy of attributes equal to these among those recently laid out: a map's titles mostly share a few.
std::shared_ptr<const QXTextAttributes> sharedAttributes(QXTextAttributes attributes) {
    static std::mutex mutex;
    // Weak pointers let a copy die with the last cell that uses it; the list only helps to find
    // it.
    static std::vector<std::weak_ptr<const QXTextAttributes>> recent;
    constexpr size_t kRecent = 16;
    // Held over both the search and the insertion, so two threads cannot each add a copy of the
    // same attributes.
    std::lock_guard lock(mutex);
    for (auto it = recent.begin(); it != recent.end();) {
        if (auto shared = it->lock()) {
            if (sameAttributes(*shared, attributes))
                return shared;
            ++it;
        } else {
            // Entries whose copy has died are cleared out on the way, up to the point where a
            // match ends the search.
            it = recent.erase(it);
        }
    }
    auto made = std::make_shared<const QXTextAttributes>(std::move(attributes));
    // The entry added first makes room, however recently it was matched. Cells that use its copy
    // keep it; it just can't be found for new cells.
    if (recent.size() >= kRecent)
        recent.erase(recent.begin());
    recent.push_back(made);
    return made;
}
} // namespace

const std::vector<std::pair<size_t, size_t>>& QXTextCell::misspellRanges() const {
    static const std::vector<std::pair<size_t, size_t>> none;
    return m_misspellRanges ? *m_misspellRanges : none;
}

const QXTextAttributes& QXTextCell::textAttributes() const {
    static const QXTextAttributes none;
    return m_attributes ? *m_attributes : none;
}

void QXTextCell::ensureText() {
    // Set before calcLayout because checkSpelling, called from there, does nothing until this flag
    // is on. Cells whose text was never asked for are thus not checked.
    m_hasStorage = true;
    if (!m_validTextLayout)
        calcLayout();
}

// Returns a reference either to the node's own title or to `composed`, so the caller must keep
// `composed` alive while it uses the result, and can tell the two apart by address.
const std::string& QXTextCell::branchText(QXBranchNode* branch, std::string& composed) const {
    const std::string& title = branch->titleRef();
    // A root branch on the timeline shows its dates under its title.
    auto* document = context() ? context()->documentNode() : nullptr;
    if (!document || branch->level() != 0 || !context()->isTimelineLayout())
        return title;
    auto begin = branch->beginDate();
    if (!begin)
        return title;
    auto& formatter = document->timeScaleFormatter();
    // The dates follow the title, so byte positions within the title are the same in the shown
    // text; correctSpellingAtPoint depends on this.
    composed = title + "\n" + formatter.stringForObjectValue(*begin);
    if (auto end = branch->endDate())
        composed += " - " + formatter.stringForObjectValue(*end);
    return composed;
}

// Without a node or a context it returns with the layout still marked stale, so the next
// ensureText tries again.
void QXTextCell::calcLayout() {
    auto* n = node();
    auto* ctx = context();
    if (!n || !ctx)
        return;
    // Read in place where the node holds the text as shown: the cell keeps the one copy.
    std::string composed;
    const std::string* shown = &composed;
    if (n->isBranch())
        shown = &branchText(static_cast<QXBranchNode*>(n), composed);
    else if (n->isComment() || n->isConnection())
        composed = static_cast<QXReferenceNode*>(n)->title();
    else
        platform::assertionFailure("Invalid node for QXTextCell");
    const std::string& text = *shown;
    // Has to come before m_text is replaced, since checkSpelling compares the new text with the
    // old one to see whether a check is due.
    checkSpelling(&text);
    // From here on `text` may refer to a string that was moved from, so later steps read m_text.
    if (shown == &composed)
        m_text = std::move(composed);
    else if (text != m_text)
        m_text = std::string(text); // as long as the text: assigning in place would round the room up
    // A title whose style reads what its level inherits shares the sheet's copy for the level.
    const auto& own = style();
    std::shared_ptr<const QXTextAttributes> inherited =
        own && n->isBranch() ? own->inheritedBranchTextAttributes() : nullptr;
    m_attributes = inherited ? std::move(inherited) : sharedAttributes(attributes());
    // The first layout uses the widest container, which gives the natural size: a line breaks only
    // at 1200 or at a line break in the text.
    m_containerWidth = 1200;
    m_lines = ctx->textMeasurer().layout(m_text, *m_attributes, m_containerWidth);
    Size used = m_lines.usedSize();
    m_textSize = {ceiling(used.width), ceiling(used.height)};
    bool wordWrap = own ? own->documentWordWrap() : true;
    // Floating comments wrap whatever the word wrap setting says; the Windows-compatible layout
    // keeps the lines of every kind of text.
    m_keepsLines = (!isFloating() && !wordWrap) || ctx->isWindowsCompatibleLayout();
    m_branchMinLength = own ? own->documentBranchMinLength() : 0;
    m_validTextLayout = true;
}

Size QXTextCell::cellTextSize() {
    ensureText();
    return m_textSize;
}

float QXTextCell::branchMinLength() {
    ensureText();
    return m_branchMinLength;
}

// A box that was set wins. Otherwise a comment width of 0 means automatic: a natural width of 320
// gives 210, one of 150 stays 150, and one of 25 falls below 40 and gives 200. cellSize reads only
// the width of the result.
Size QXTextCell::cellBoxSize() {
    if (m_boxSize != Size())
        return m_boxSize;
    if (isFloating()) {
        auto own = style();
        double w = own ? own->commentTextWidth() : 0;
        if (w == 0)
            w = std::min<double>(cellTextSize().width, 210);
        if (w < 40)
            w = 200;
        return {w, 1000};
    }
    return {200, 1000};
}

Size QXTextCell::cellSize() {
    ensureText();
    auto* ctx = context();
    const auto& own = style();
    if (!ctx || !own)
        return {};
    Size box = cellBoxSize();
    const bool floating = isFloating();
    double minW = floating ? 40 : m_branchMinLength;
    // Kept lines get at least their natural width, which was rounded up, so they do not wrap
    // again. Other text gets the box width, raised to the minimum and capped at 1200.
    double c = m_keepsLines ? std::max(m_textSize.width, minW) : std::min(1200.0, std::max(minW, box.width));
    // For text 500 wide, going from 1200 to 600 keeps the lines and going on to 200 wraps them.
    // Going back to 600 wraps again, because the lines at hand were made for a container narrower
    // than the text.
    if (c != m_containerWidth) {
        // Lines laid out wider than the text stay as they are; only a narrower container wraps again.
        if (c < m_textSize.width || m_containerWidth < m_textSize.width)
            m_lines = ctx->textMeasurer().layout(m_text, textAttributes(), c);
        m_containerWidth = c;
    }
    Size fragments = m_lines.fragmentSize(c);
    double w = ceiling(fragments.width), h = ceiling(fragments.height);
    // Adds room for padding and frame: text of 100 by 14 with a frame width of 1 has e = 4 and
    // becomes 112 by 28, or 128 by 28 with the icon. A larger comment width from the style takes
    // the place of the first sum.
    if (floating) {
        float e = std::ceil(own->floatingFrameWidth() * 4);
        w = std::max<double>(own->commentTextWidth(), w + 8 + e);
        h = h + e + 10;
        if (own->floatingTextIconShow()) {
            w += 16;
            h = std::max(h, 20.0);
        }
    }
    // Applied last, so padding and icon are scaled too: 128 by 28 becomes 167 + 10 = 177 by 37.
    if (ctx->isWindowsCompatibleLayout()) {
        w = std::ceil(w * 1.3) + 10;
        h = std::ceil(h * 1.3);
    }
    return {w, h};
}

// Sizes are rounded before the comparison, so a change within the same whole unit causes no new
// layout. A zero size takes the box away, and cellBoxSize goes back to its defaults.
void QXTextCell::setBoxSize(Size size) {
    Size rounded{ceiling(size.width), ceiling(size.height)};
    if (rounded == m_boxSize)
        return;
    m_boxSize = rounded;
    // Laid out for the box: the frame asked for next is this layout's, not another's.
    layout();
    setHasValidLayout(true);
}

// Sets only the size of the frame and leaves its origin alone, except for a floating comment
// without a target, which is placed by the offset in its style.
void QXTextCell::layout() {
    Size size = cellSize();
    storedBounds() = Rect({0, 0}, size);
    storedFrame().size = size;
    if (isFloating()) {
        auto* ref = static_cast<QXReferenceNode*>(node());
        if (!ref->floatingTargetNode())
            if (auto own = style())
                storedFrame().origin = own->floatingTargetOffset();
    }
}

void QXTextCell::invalidateLayout() {
    QXLayoutCell::invalidateLayout();
    // Text and lines stay until the next ensureText; calcLayout still needs the old text to see
    // whether the spelling must be checked again.
    m_validTextLayout = false;
}

void QXTextCell::setDrawsText(bool flag) {
    m_disableDrawing = !flag;
    setNeedsDisplay();
}

// A comment attached to a branch is hidden along with it, also when the branch has no cell in this
// context.
bool QXTextCell::isVisible() {
    if (isFloating() && context())
        if (auto* target = static_cast<QXReferenceNode*>(node())->floatingTargetNode()) {
            auto* cell = context()->branchCellForNode(target);
            if (!cell || !cell->isVisible())
                return false;
        }
    return QXLayoutCell::isVisible();
}

// Branch titles and connection labels never take a hit here.
bool QXTextCell::hitTest(Point point) {
    return isFloating() && bounds().contains(point);
}

void QXTextCell::draw() {
    auto* graphics = platform::Graphics::current();
    auto own = style();
    if (m_disableDrawing || !graphics || !own || !context())
        return;
    ensureText();
    Rect R = bounds();
    Rect T = R;
    Point shift;
    auto* n = node();
    if (isFloating()) {
        Point view = context()->convertPointFromCell(R.origin, this);
        // Moves the frame back to whole view coordinates, so a cell at 10.3 is drawn at 10. The
        // inset by half a unit then centres a thin outline on pixels.
        R.origin.x -= float(view.x - std::floor(view.x));
        R.origin.y -= float(view.y - std::floor(view.y));
        R = R.insetBy(0.5, 0.5);
        bool icon = own->floatingTextIconShow();
        T = R.offsetBy(icon ? 18 : 2, 0);
        auto outline = platform::BezierPath::withRect(R);
        if (icon) {
            // The guard confines the shadow to this one fill; without it the background, frame and
            // text below would cast shadows as well. The background then covers the fill and
            // leaves its shadow showing.
            platform::Graphics::StateGuard guard(*graphics);
            platform::Shadow shadow;
            shadow.setShadowOffset({0, -2});
            shadow.setShadowBlurRadius(2);
            shadow.setShadowColor(platform::Color::gray(0.2, 0.5));
            graphics->setShadow(shadow);
            graphics->fillPath(outline);
        }
        QXShapeDrawer::fillPath(outline, own->floatingFillType(), own->floatingFillPattern(),
                                own->floatingFrameBackgroundColor(), own->floatingFrameBackgroundAltColor());
        if (auto frameColor = own->floatingFrameColor();
            own->floatingFrameWidth() > 0 && frameColor && frameColor->alphaComponent() > 0) {
            auto path = platform::BezierPath::withRect(R);
            path.setLineWidth(own->floatingFrameWidth());
            graphics->setStrokeColor(*frameColor);
            graphics->strokePath(path);
        }
        if (icon) {
            // The bubble's body is 14 by 8 with its upper edge at Y, and its tail points down to Y
            // - 12. The three ovals are the dots inside it.
            double X = R.origin.x + 4, Y = R.maxY() - 16.0 / 3;
            platform::BezierPath bubble;
            bubble.moveTo({X, Y});
            for (Point p : {Point{X + 14, Y}, Point{X + 14, Y - 8}, Point{X + 6, Y - 8}, Point{X + 2, Y - 12},
                            Point{X + 2, Y - 8}, Point{X, Y - 8}})
                bubble.lineTo(p);
            bubble.closePath();
            for (double dx : {3.0, 6.5, 10.0})
                bubble.appendOval({X + dx, Y - 4, 1, 1});
            bubble.setLineCapStyle(platform::BezierPath::LineCap::Round);
            bubble.setLineJoinStyle(platform::BezierPath::LineJoin::Round);
            graphics->strokePath(bubble);
            T = T.insetBy(own->floatingFrameWidth(), own->floatingFrameWidth() / 2);
            T.size.width -= 16;
        }
        shift = {3, -6};
    } else if (n && n->isConnection()) {
        // Whatever lies beneath the label, such as its line, is covered so that the text stays
        // readable.
        graphics->setFillColor(platform::Color::whiteColor());
        graphics->fillRect(R);
        T = T.offsetBy(2, -2);
    }
    const QXTextAttributes& shown = textAttributes();
    if (shown.backgroundColor) {
        graphics->setFillColor(*shown.backgroundColor);
        graphics->fillRect(T);
    }
    // Lines hang from the top edge, maxY. The container width must be the one m_lines was made
    // with, or the spelling marks below would not fit the drawn lines.
    context()->textMeasurer().draw(m_text, shown, m_containerWidth, {T.origin.x + shift.x, T.maxY() + shift.y});
    if (!m_misspellRanges)
        return;
    std::vector<std::pair<Point, double>> marks;
    for (const auto& [location, length] : *m_misspellRanges)
        for (const auto& line : m_lines.lines) {
            // Both ranges exclude their end. A word at 8 of length 5 meets a line of bytes 0 to 9
            // and the next one from 10, so it gets a mark on each.
            if (location >= line.start + line.length || location + length <= line.start)
                continue;
            Rect B = context()->textMeasurer().rectForRangeInLine(m_text, shown, m_containerWidth, line,
                                                                  location, length);
            // The measured rectangle counts y downwards from the top of the text, so its lower
            // edge is turned over from maxY.
            marks.emplace_back(
                Point{T.origin.x + B.origin.x + shift.x, T.maxY() - (B.origin.y + B.size.height) + 1 + shift.y},
                B.size.width);
        }
    platform::strokeSpellingMarks(marks);
}

// With a text given, the check runs only if that text differs from m_text or a recheck is pending;
// null checks m_text in any case. While spelling is off the ranges are dropped, but a pending
// recheck stays pending.
void QXTextCell::checkSpelling(const std::string* text) {
    auto* ctx = context();
    if (!m_hasStorage || !ctx || !ctx->showSpelling()) {
        m_misspellRanges.reset();
        return;
    }
    if (text && !m_reloadSpelling && *text == m_text)
        return;
    const std::string& checked = text ? *text : m_text;
    QXSpellChecker& checker = ctx->spellChecker();
    int64_t tag = 0;
    if (auto* document = ctx->documentNode()) {
        tag = document->spellDocumentTag();
        // Ignored words are handed over only while the checker has none for this document, so not
        // every cell passes the list again.
        if (!checker.hasIgnoredWords(tag))
            if (const auto& words = document->ignoredWords())
                checker.setIgnoredWords({words->begin(), words->end()}, tag);
    }
    auto ranges = checker.misspelledRanges(checked, tag);
    m_misspellRanges =
        ranges.empty() ? nullptr : std::make_unique<std::vector<std::pair<size_t, size_t>>>(std::move(ranges));
    m_reloadSpelling = false;
}

void QXTextCell::spellingChanged() {
    // The flag is set first, so if the check cannot run now, the next text layout makes up for it.
    m_reloadSpelling = true;
    checkSpelling(nullptr);
    setNeedsDisplay();
}

std::optional<std::pair<size_t, size_t>> QXTextCell::misspellRangeAtPoint(Point point) {
    Rect b = bounds();
    if (!b.contains(point) || !m_hasStorage || !context() || !context()->showSpelling() || !m_misspellRanges ||
        !m_validTextLayout)
        return std::nullopt;
    // Cell coordinates grow upwards and the measurer's downwards: in a cell 20 high, y = 15 lies 5
    // below the top.
    Point inContainer{point.x, b.size.height - point.y};
    size_t index = context()->textMeasurer().byteIndexAtPoint(m_text, textAttributes(), m_containerWidth, inContainer);
    // A point past the last byte belongs to no word.
    if (index >= m_text.size())
        return std::nullopt;
    for (const auto& range : *m_misspellRanges)
        if (index >= range.first && index < range.first + range.second)
            return range;
    return std::nullopt;
}

// The ranges count bytes, as substr does, so text beyond ASCII is cut at the right places.
std::optional<std::string> QXTextCell::misspellWordAtPoint(Point point) {
    auto range = misspellRangeAtPoint(point);
    if (!range)
        return std::nullopt;
    return m_text.substr(range->first, range->second);
}

// The range refers to the shown text but the change goes to the node's title. Only branches and
// comments are changed; a connection label stays as it is.
void QXTextCell::correctSpellingAtPoint(const std::string& replacement, Point point) {
    auto range = misspellRangeAtPoint(point);
    auto* n = node();
    if (!range || !n)
        return;
    if (n->isBranch()) {
        auto* branch = static_cast<QXBranchNode*>(n);
        std::string title = branch->title();
        // Leaves out words in the dates added below a root title: with a title of 4 bytes they
        // start at 5, so such a range ends beyond the title. It also protects replace from a title
        // that has become shorter.
        if (range->first + range->second <= title.size())
            branch->setTitle(title.replace(range->first, range->second, replacement));
    } else if (n->isComment()) {
        auto* comment = static_cast<QXReferenceNode*>(n);
        std::string title = comment->title();
        if (range->first + range->second <= title.size())
            comment->setTitle(title.replace(range->first, range->second, replacement));
    }
}

// --- Resizing of floating comments

QXResizingState QXTextCell::resizing_state() {
    // Without a style the state is a default one, and setting a state does nothing.
    auto own = style();
    return own ? textResizingState(*own) : QXResizingState();
}

void QXTextCell::resizing_setState(const QXResizingState& state) {
    if (auto own = style())
        applyResizingState(*own, state);
}

void QXTextCell::resizing_setFrame(const Rect& r, int tracksX, int tracksY) {
    auto own = style();
    if (!own)
        return;
    // The dragged width is rounded up and kept between 40 and the natural width. For text 150
    // wide, 95.4 gives 96, 20 gives 40 and 300 gives 150.
    double width = std::min<double>(cellTextSize().width, std::max<double>(40, std::ceil(r.size.width)));
    // Copied before the width is stored, so nothing set off by that change can alter the old
    // origin passed on below.
    Rect frame = this->frame();
    own->setCommentTextWidth(float(width));
    moveTargetOffset(*own, r.origin, frame.origin, tracksX, tracksY, {}, true);
}

// False leaves the event to the caller. Only a click count of exactly 2 opens the title tool; a
// third quick press is handled like a single one.
bool QXTextCell::trackMouse(const platform::Event& event) {
    if (!isFloating() || event.type() != platform::EventType::LeftMouseDown || !context())
        return false;
    if (event.clickCount() == 2) {
        QXToolManager::sharedManager().activateToolNamed("QXCommentTitleTool", nodePtr(), context(), event);
        return true;
    }
    return trackFloatingPress(event);
}
