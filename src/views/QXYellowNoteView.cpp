/*
 * Draws the sticky note and looks after its geometry. setTool builds the text and scroll views,
 * adjustToView places the note beside the comment's cell or outline row, and adjustFrameViewForced
 * fits it to the text, shifting it back into the visible area when its size changes. The comment,
 * its branch and its style are reached through the raw m_tool pointer, which the tool clears on
 * closing, so methods test it first. Moving and resizing run their own event loops and store the
 * result in the comment's style, where adjustToView finds it the next time.
 */
#include "views/QXYellowNoteView.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "views/QXInPlaceEditor.h"
#include "views/QXOutlineMapView.h"
#include "views/QXYellowNoteTool.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr double NoteHeight = 116;
// Height of m_cellRect. adjustFrameViewForced takes the larger of this and MaxTextHeight as its
// limit, so raising it has no effect there until it passes 200.
constexpr double TextHeight = 80;
// These bounds apply while the right edge is dragged; a width read from the style is not clamped
// to them.
constexpr double MinTextWidth = 132;
constexpr double MaxTextWidth = 400;
// The note grows with its text up to this text height, then scrolls.
constexpr double MaxTextHeight = 200;

// The note's text view: losing the keyboard stores the text and keeps the note open.
class QXYellowTextView : public platform::TextView {
public:
    QXYellowTextView(Rect frame, QXYellowNoteView& owner) : TextView(frame), m_owner(owner) {}
    bool resignFirstResponder() override {
        TextView::resignFirstResponder();
        if (auto* tool = m_owner.tool()) {
            // The commit waits for the run loop, so it does not run in the middle of the window's
            // focus change. By then the tool may be gone or no longer editing, which the weak
            // pointer and isEditing cover.
            std::weak_ptr<QXTool> weak = tool->weak_from_this();
            platform::RunLoop::main().performAfterDelay(
                nullptr,
                [weak] {
                    if (auto alive = weak.lock(); alive && alive->isEditing())
                        alive->commitEditing();
                },
                0);
        }
        return true;
    }

private:
    QXYellowNoteView& m_owner;
};

// A missing style or a stored width below 100 gives 160, so an unset 0 opens at 160 while a stored
// 132 is used as it is.
double textWidthForStyle(const QXStyleNode* style) {
    const double width = style ? style->commentTextWidth() : 0;
    return width >= 100 ? width : 160;
}

} // namespace

QXYellowNoteView::QXYellowNoteView(Rect frame) : View(frame) {}

QXYellowNoteView::~QXYellowNoteView() {
    *m_alive = false;
    // Pending adjustFrameView closures hold a raw pointer to this view. Cancelling them, together
    // with the weak pointer to m_alive that expires with the view, keeps them from running on a
    // destroyed object.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    cleanUp();
}

// The tool calls this on closing and the destructor calls it again, so a second run has to be
// harmless.
void QXYellowNoteView::cleanUp() {
    QXRemoveEditorViews(m_textView, m_scrollView);
}

// The pointer is not owned. The first tool builds the editor views and later calls reuse them;
// null only cuts the link and leaves the views to cleanUp.
void QXYellowNoteView::setTool(QXYellowNoteTool* tool) {
    m_tool = tool;
    if (!tool)
        return;
    if (!m_textView) {
        m_textView = std::make_shared<QXYellowTextView>(bounds(), *this);
        m_textView->setFieldEditor(false);
        // The comment's title is a plain string, so formatting could not be stored.
        m_textView->setRichText(false);
        m_textView->setEditable(true);
        m_textView->setDrawsBackground(false);
        m_textView->setPostsFrameChangedNotifications(true);
    }
    if (!m_scrollView) {
        m_scrollView = QXMakeEditorScrollView(bounds(), m_textView);
        addSubview(m_scrollView);
    }
}

// Puts a title on one line: each line break becomes a space and blanks at both ends go. "Plan", CR
// LF, "2", LF gives "Plan 2". Several breaks in a row leave as many spaces.
std::string QXYellowNoteView::titleFromString(const std::string& text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips a CR only when an LF follows, so the pair yields one space, while a lone CR still
        // becomes a space below.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    size_t begin = 0, end = line.size();
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

std::string QXYellowNoteView::headerText() const {
    auto* comment = m_tool ? m_tool->commentNode() : nullptr;
    auto* branch = comment ? dynamic_cast<QXBranchNode*>(comment->parentNode()) : nullptr;
    return branch ? titleFromString(branch->title()) : std::string();
}

// Gives the area the note may fill, in the superview's coordinates, or an empty one without a
// superview. The header height is taken off the height alone, which clears the top only where y
// grows upwards, hence the isFlipped test: a height of 500 with a header of 20 leaves 480.
Rect QXYellowNoteView::visibleAreaOfSuperview() const {
    platform::View* parent = superview();
    if (!parent)
        return {};
    Rect visible = parent->visibleRect();
    // Over an outline the column headers stay clear.
    if (auto* outline = m_tool ? dynamic_cast<QXOutlineMapView*>(m_tool->activeView()) : nullptr)
        if (outline->enclosingScrollView() == parent && outline->headerHeight() > 0 && !parent->isFlipped())
            visible.size.height -= outline->headerHeight();
    return visible;
}

// Places the note afresh at its base height, whatever its text needs, so adjustFrameViewForced has
// to follow. It does nothing until the view has a superview and a tool with a context.
void QXYellowNoteView::adjustToView() {
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXCommentNode* comment = m_tool ? m_tool->commentNode() : nullptr;
    platform::View* over = m_tool ? m_tool->activeView() : nullptr;
    platform::View* parent = superview();
    if (!ctx || !comment || !over || !parent || !m_scrollView)
        return;
    auto style = ctx->styleForNode(comment);
    const double width = textWidthForStyle(style.get());
    auto* branch = dynamic_cast<QXBranchNode*>(comment->parentNode());
    // Used as it stands when there is neither an outline nor a comment cell to place the note by.
    Point anchor{200, 200};
    bool outline = false;
    if (auto* table = dynamic_cast<QXOutlineMapView*>(over)) {
        outline = true;
        const int64_t row = branch ? table->rowForBranch(branch) : -1;
        Rect cell = table->rectOfRow(row);
        const int64_t column = table->columnWithIdentifier(QXOutlineColumnComment);
        // Row and column are intersected to get the comment's cell; without that column, a strip
        // from x 25 to 50 takes its place.
        const Rect strip = column >= 0 ? table->rectOfColumn(column) : Rect{25, cell.minY(), 25, cell.height()};
        cell = cell.intersection({strip.minX(), cell.minY(), strip.width(), cell.height()});
        // Moves the cell by its own width and height: one at (25, 90) sized 25 by 18 goes to (50,
        // 72). The whole rectangle is converted, not just the point, because the origin is a
        // different corner when the table and the parent differ in flipping.
        cell.origin.x += cell.width();
        cell.origin.y -= cell.height();
        anchor = parent->convertRectFromView(cell, table).origin;
        anchor.y -= 36;
    } else if (QXBranchCell* cell = branch ? ctx->branchCellForNode(branch) : nullptr; cell && cell->commentCell()) {
        QXLayoutCell* indicator = cell->commentCell();
        Point p = ctx->convertPointFromCell(indicator->bounds().origin, indicator);
        // trackMove stores this offset as the difference between note and indicator, so the two
        // calculations have to change together.
        const Point offset = style ? style->floatingTargetOffset() : Point{16, 16};
        p = {std::ceil(p.x + offset.x), std::ceil(p.y + offset.y)};
        anchor = parent->convertPointFromView(p, over);
        // In a flipped parent the origin is the top edge, so the note goes up by its height to
        // have its bottom at the anchor: y 300 becomes 184.
        if (parent->isFlipped())
            anchor.y -= NoteHeight;
        anchor = {std::floor(anchor.x), std::floor(anchor.y)};
    }
    (void)outline;
    m_header = 20;
    m_cellRect = {anchor, {width, TextHeight}};
    // Autoresizing is off while both frames are set, so the note's new size does not stretch the
    // scroll view as well.
    setAutoresizesSubviews(false);
    // A text width of 160 makes the note 188 wide, with 14 on either side. Of the 116 in height,
    // the text takes y 22 to 96, which leaves the upper 20 for the header.
    setFrame({anchor, {width + 28, NoteHeight}});
    m_scrollView->setHasHorizontalScroller(false);
    m_scrollView->setFrame({14, 22, width, 74});
    setAutoresizesSubviews(true);
    m_textView->setFrame({0, 0, std::max(width, 100.0), std::max(74.0, m_textView->frame().height())});
    setNeedsDisplay(true);
}

// Merges requests: the first call posts one and later calls return until adjustFrameViewForced
// clears the flag. A burst of typing therefore costs one adjustment.
void QXYellowNoteView::adjustFrameView() {
    const bool posted = m_needsAdjustFrameView;
    m_needsAdjustFrameView = true;
    if (posted)
        return;
    std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, alive] {
            if (alive.lock())
                adjustFrameViewForced(false);
        },
        0);
}

// When forced, the note takes the text view's width even if that is narrower, as trackResize
// needs; otherwise the width follows only when the text view is wider than the visible part. The
// flag is cleared before the early return, or later requests would never be posted.
void QXYellowNoteView::adjustFrameViewForced(bool forced) {
    m_needsAdjustFrameView = false;
    if (!m_scrollView || !m_textView)
        return;
    // The text's height in the text view's width; a short text keeps the placed height.
    platform::AttributedString text = m_textView->textStorage();
    // A space in the typing style stands in for an empty text, so that there is a line to measure.
    if (text.length() == 0)
        text = platform::AttributedString(" ", m_textView->typingAttributes());
    const double tw = m_textView->frame().width();
    const double used = std::ceil(platform::sizeOfAttributedString(text, tw).height);
    const double th = std::max(used, 74.0);
    m_textView->setFrameSize({tw, th});
    const Size content = m_scrollView->contentSize();
    const double limit = double(float(std::max(m_cellRect.height(), MaxTextHeight)));
    double dw = forced || content.width < tw ? tw - content.width : 0;
    // From a visible height of 74, a text of 120 gives 46. A text of 260 is cut to the limit of
    // 200, gives 126 and turns the scroller on. The value is negative when the text shrinks.
    const double dh = std::min(th, limit) - content.height;
    const bool needsScroller = th > limit;
    if (needsScroller != m_scrollView->hasVerticalScroller()) {
        // A scroller may take width from the text, so the note is widened by what was lost, or
        // narrowed again when the scroller goes.
        const double before = m_scrollView->contentSize().width;
        m_scrollView->setHasVerticalScroller(needsScroller);
        dw += before - m_scrollView->contentSize().width;
    }
    // Returning here also leaves the position alone, so a note that already fits is not shifted.
    if (dw == 0 && dh == 0)
        return;
    platform::View* parent = superview();
    Rect f = frame();
    // The least width of 160 matches the narrowest dragged text, 132, plus 28 for the margins.
    const Size size{std::max(f.width() + dw, 160.0), f.height() + dh};
    if (parent) {
        // The old area is marked here and the new one after setFrame, so a note that shrinks or
        // shifts leaves no remains.
        parent->setNeedsDisplayInRect(f);
        // Taller notes grow upwards: the bottom edge stays where the note was placed.
        if (parent->isFlipped())
            f.origin.y -= dh;
        // The upper bounds are applied before the lower ones, so a note larger than the area lines
        // up with its minimum edges. With an area of y 0 to 300, a note 116 high at 250 would end
        // at 366 and moves to 184.
        const Rect visible = visibleAreaOfSuperview();
        Rect wanted{f.origin, size};
        if (wanted.maxY() > visible.maxY())
            wanted.origin.y -= wanted.maxY() - visible.maxY();
        if (wanted.maxX() > visible.maxX())
            wanted.origin.x -= wanted.maxX() - visible.maxX();
        if (wanted.minY() < visible.minY())
            wanted.origin.y = visible.minY();
        if (wanted.minX() < visible.minX())
            wanted.origin.x = visible.minX();
        f.origin = wanted.origin;
    }
    setFrame({f.origin, size});
    if (parent)
        parent->setNeedsDisplayInRect(frame());
}

// The header strip within a margin of 4: in a note of 188 by 116 it covers x 4 to 184 and y 92 to
// 112.
Rect QXYellowNoteView::draggingRect() const {
    const Rect b = bounds().insetBy(4, 4);
    return {b.minX(), b.maxY() - m_header, b.width(), m_header};
}

// A strip 4 wide on the right edge, x 180 to 184 and y 4 to 92 in the same note. It ends where the
// dragging strip begins, so the two do not overlap.
Rect QXYellowNoteView::resizingRect() const {
    const Rect b = bounds().insetBy(4, 4);
    return {b.maxX() - 4, b.minY(), 4, b.height() - m_header};
}

// Paints back to front, so the page covers what the curl's shadow spreads beneath it.
void QXYellowNoteView::drawRect(const Rect& /*dirtyRect*/) {
    platform::Graphics* g = platform::Graphics::current();
    if (!g)
        return;
    const Rect b = bounds().insetBy(2, 2);
    const Rect n{b.minX(), b.minY() + 4, b.width() - 4, b.height()};
    const Rect page{n.minX(), n.minY() + 6, n.width(), n.height() - 6};
    // The curl's shadow under the page.
    {
        g->saveState();
        platform::BezierPath curl;
        curl.moveTo({n.minX() + 4, n.minY() + 6});
        curl.lineTo({n.minX() + 4, n.minY()});
        // Both control points lie 6 up, so the middle of the lower edge rises by 4.5 while the
        // corners stay down, which makes the shadow deepest there.
        curl.curveTo({n.maxX() - 4, n.minY()}, {n.minX() + n.width() * 0.5, n.minY() + 6},
                          {n.minX() + n.width() * 0.5, n.minY() + 6});
        curl.lineTo({n.maxX() - 4, n.minY() + 6});
        curl.closePath();
        platform::Shadow shadow;
        shadow.setShadowBlurRadius(4);
        shadow.setShadowColor(platform::Color::gray(0.3, 0.35));
        shadow.set();
        platform::Color::gray(0.3, 0.35).setFill();
        curl.fill();
        g->restoreState();
    }
    {
        g->saveState();
        platform::Shadow shadow;
        shadow.setShadowBlurRadius(4);
        shadow.setShadowColor(platform::Color::gray(0.3, 0.5));
        shadow.set();
        const platform::Color light = platform::Color::rgb(1, 1, 0.5);
        light.setFill();
        platform::BezierPath::fillRect(page);
        // Restoring the state ends the shadow here, so neither the gradient nor the header text
        // casts one.
        g->restoreState();
        g->saveState();
        g->clipToRect(page);
        // The gradient starts at the corner of minX and maxY and its radius is the page's
        // diagonal, so it just reaches the opposite corner: about 209 for a page of 180 by 106.
        // The clip holds the circle within the page.
        const Point centre{page.minX(), page.maxY()};
        g->drawRadialGradient(centre, 0, centre, std::hypot(page.width(), page.height()), light,
                              platform::Color::rgb(1, 1, 0.7), false, true);
        g->restoreState();
    }
    if (m_header > 0) {
        platform::TextAttributes attributes;
        attributes.font = platform::fontDescriptorForFont(platform::Font::boldSystemFont(11));
        attributes.foregroundColor = platform::Color::gray(0.3);
        platform::ParagraphStyle centred;
        centred.alignment = platform::TextAlignment::Center;
        attributes.paragraphStyle = centred;
        const Rect header{n.minX() + 4, n.maxY() - m_header - 6, n.width() - 26, m_header};
        // The clip cuts a title too long for the header instead of letting it run over the page.
        g->saveState();
        g->clipToRect(header);
        platform::drawAttributedStringInRect(platform::AttributedString(headerText(), attributes), header);
        g->restoreState();
    }
}

void QXYellowNoteView::resetCursorRects() {
    addCursorRect(resizingRect(), platform::Cursor::resizeLeftRightCursor());
}

void QXYellowNoteView::viewDidMoveToWindow() {
    if (window()) {
        // Tells a view that has left its window from one that was never in one; only the former
        // closes its note.
        m_wasInWindow = true;
        return;
    }
    // Taken out of its window (the window closed, the view went away): the note keeps its text now and closes
    // once the window has finished moving its views.
    if (!m_wasInWindow || !m_tool)
        return;
    m_tool->commitTool();
    // Posted without a target, so cancelling the view's own requests does not drop it. The weak
    // pointer covers a tool that is gone by then.
    std::weak_ptr<QXTool> weak = m_tool->weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        nullptr,
        [weak] {
            if (auto tool = weak.lock())
                tool->discardTool();
        },
        0);
}

// Moving and resizing need a comment cell in the layout, since the offset is stored relative to
// it; without one the press does nothing.
void QXYellowNoteView::mouseDown(const platform::Event& event) {
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXCommentNode* comment = m_tool ? m_tool->commentNode() : nullptr;
    auto* branch = comment ? dynamic_cast<QXBranchNode*>(comment->parentNode()) : nullptr;
    QXBranchCell* cell = ctx && branch ? ctx->branchCellForNode(branch) : nullptr;
    if (event.type() != platform::EventType::LeftMouseDown || !cell || !cell->commentCell() || !superview())
        return;
    const Point at = convertPointFromView(event.locationInWindow(), nullptr);
    if (draggingRect().contains(at))
        trackMove(event);
    else if (resizingRect().contains(at))
        trackResize(event);
}

void QXYellowNoteView::trackMove(const platform::Event& event) {
    platform::View* parent = superview();
    // Measured in the superview, because the note's own coordinates move along with it during the
    // drag.
    const Point start = parent->convertPointFromView(event.locationInWindow(), nullptr);
    const Size offset{frame().minX() - start.x, frame().minY() - start.y};
    const auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                      platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        if (next->type() == platform::EventType::LeftMouseUp)
            break;
        const Point p = parent->convertPointFromView(next->locationInWindow(), nullptr);
        const Point origin{std::ceil(p.x + offset.width), std::ceil(p.y + offset.height)};
        const Rect wanted{origin, frame().size};
        // A step that would leave the visible area is skipped rather than clamped, so the note
        // waits at its last fitting place until the pointer comes back.
        if (!visibleAreaOfSuperview().contains(wanted))
            continue;
        // The extra 4 points take in the blur radius of the shadow.
        parent->setNeedsDisplayInRect(frame().insetBy(-4, -4));
        setFrameOrigin(origin);
        parent->setNeedsDisplayInRect(frame().insetBy(-4, -4));
    }
    // Looked up only after the loop, so a note closed during the drag is not reached through an
    // old pointer.
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXCommentNode* comment = m_tool ? m_tool->commentNode() : nullptr;
    platform::View* over = m_tool ? m_tool->activeView() : nullptr;
    auto* branch = comment ? dynamic_cast<QXBranchNode*>(comment->parentNode()) : nullptr;
    QXBranchCell* cell = ctx && branch ? ctx->branchCellForNode(branch) : nullptr;
    auto style = ctx && comment ? ctx->styleForNode(comment) : nullptr;
    if (!cell || !cell->commentCell() || !over || !style)
        return;
    QXLayoutCell* indicator = cell->commentCell();
    const Point origin = ctx->convertPointFromCell(indicator->bounds().origin, indicator);
    const Rect inView = parent->convertRectToView(frame(), over);
    // The reverse of the sum in adjustToView: with the indicator at x 300 and the note at 340, 40
    // is stored and brings the note back to 340.
    style->setFloatingTargetOffset({std::floor(inView.minX() - origin.x), std::floor(inView.minY() - origin.y)});
}

void QXYellowNoteView::trackResize(const platform::Event& event) {
    platform::View* parent = superview();
    const double startX = parent->convertPointFromView(event.locationInWindow(), nullptr).x;
    const Size content = m_scrollView->contentSize();
    const auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                      platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        if (next->type() == platform::EventType::LeftMouseUp)
            break;
        const double x = parent->convertPointFromView(next->locationInWindow(), nullptr).x;
        // Worked out from the width and pointer at the start, so clamped steps do not add up: from
        // 160, a drag of 50 gives 210 and one of 300 stops at 400.
        const double width = std::clamp(content.width + (x - startX), MinTextWidth, MaxTextWidth);
        // The text view is sized first, because adjustFrameViewForced takes the wanted width from
        // it and then measures the height anew.
        m_textView->setFrameSize({width, std::max(content.height, m_textView->frame().height())});
        adjustFrameViewForced(true);
    }
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXCommentNode* comment = m_tool ? m_tool->commentNode() : nullptr;
    // The text width is stored, so that the note opens again as wide as it was left.
    if (auto style = ctx && comment ? ctx->styleForNode(comment) : nullptr)
        style->setCommentTextWidth(float(std::ceil(m_scrollView->contentSize().width)));
}
