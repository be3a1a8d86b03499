/*
 * Implements the view tree: ownership and window changes, geometry, drawing, hit testing, dragging
 * and the key view loop. A parent owns its subviews in back-to-front order, while the links upward
 * are plain pointers that addSubview, removeFromSuperview and the destructor keep in step.
 * Coordinate conversions are built from transformToSuperview, chained up to the window. Changes
 * mark areas dirty in the window, and drawing later comes down through drawHierarchy and
 * drawContents. Dragging runs a nested event loop until the mouse is released or the drag ends
 * elsewhere.
 */
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_set>

namespace platform {

// Two opposite corners are enough because view transforms scale, flip and move but don't rotate. A
// flip swaps the corners, so a height can come out negative; standardizing turns y 70 with height
// -10 into y 60 with height 10.
Rect transformRect(const AffineTransform& transform, const Rect& rect) {
    Point a = transform.transformPoint({rect.minX(), rect.minY()});
    Point b = transform.transformPoint({rect.maxX(), rect.maxY()});
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y}.standardized();
}

View::View(Rect frame) : m_frame(frame), m_bounds({0, 0}, frame.size) {}

// Subviews may be held elsewhere and outlive this view, so their plain pointers to it and to the
// window are cleared.
View::~View() {
    for (auto& subview : m_subviews) {
        subview->m_superview = nullptr;
        subview->setWindow(nullptr);
    }
}

// Keeps the scale between bounds and frame: with a frame 100 wide and bounds 50 wide, a new width
// of 200 makes the bounds 100. A former extent of zero has no scale and counts as 1.
void View::setFrame(const Rect& frame) {
    if (frame == m_frame)
        return;
    Rect old = m_frame;
    // Marks the old area while the old frame still applies; didChangeFrame marks the new one.
    setNeedsDisplay(true);
    m_frame = frame;
    if (old.size != frame.size) {
        double sx = old.size.width != 0 ? m_bounds.size.width / old.size.width : 1;
        double sy = old.size.height != 0 ? m_bounds.size.height / old.size.height : 1;
        m_bounds.size = {frame.size.width * sx, frame.size.height * sy};
    }
    didChangeFrame(old);
}

// Subviews are resized before the notification goes out, so observers find them laid out.
void View::didChangeFrame(const Rect& oldFrame) {
    if (oldFrame.size != m_frame.size && m_autoresizesSubviews)
        resizeSubviewsWithOldSize(oldFrame.size);
    setNeedsDisplay(true);
    if (m_postsFrameChanged)
        NotificationCenter::defaultCenter().post(ViewFrameDidChangeNotification, this);
}

// Leaves the frame alone, so a new origin scrolls the content and a new size scales it.
void View::setBounds(const Rect& bounds) {
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    setNeedsDisplay(true);
    if (m_postsBoundsChanged)
        NotificationCenter::defaultCenter().post(ViewBoundsDidChangeNotification, this);
}

void View::setFlipped(bool flipped) {
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    setNeedsDisplay(true);
}

void View::addSubview(std::shared_ptr<View> view) {
    addSubview(std::move(view), Ordering::Above, nullptr);
}

// Refuses null, the view itself and its own ancestors, which would close a loop in the tree.
void View::addSubview(std::shared_ptr<View> view, Ordering place, const View* relativeTo) {
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    // Has to precede the search for the position: the view may already be a child here, and
    // removing it would invalidate the iterator.
    view->removeFromSuperview();
    auto at = m_subviews.end();
    if (relativeTo) {
        // If the reference view is not a child, the search ends at the end and the new view goes
        // on top, whichever ordering was asked for.
        at = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == relativeTo; });
        if (at != m_subviews.end() && place == Ordering::Above)
            ++at;
    } else if (place == Ordering::Below) {
        at = m_subviews.begin();
    }
    View* raw = view.get();
    m_subviews.insert(at, std::move(view));
    // The parent, responder and window links are in place before the hooks run, so these can rely
    // on them.
    raw->m_superview = this;
    raw->setNextResponder(this);
    raw->setWindow(m_window);
    raw->viewDidMoveToSuperview();
    raw->setNeedsDisplay(true);
    didAddSubview(raw);
}

void View::removeFromSuperview() {
    View* parent = m_superview;
    if (!parent)
        return;
    // Must come while the view still has its window and parent, which are needed to find the area
    // it uncovers.
    setNeedsDisplay(true);
    // The parent may hold the last reference, and erasing it below would destroy this view in the
    // middle of the method.
    auto self = shared_from_this(); // keep alive until done
    if (m_window) {
        // Walks up from the first responder; meeting this view means the focus is on it or inside
        // it, and must be given up before the subtree leaves the window.
        for (Responder* r = m_window->firstResponder(); r; r = r->nextResponder()) {
            if (r == this) {
                m_window->makeFirstResponder(nullptr);
                break;
            }
        }
    }
    // The parent hears of the removal while the view is still among its subviews.
    parent->willRemoveSubview(this);
    std::erase_if(parent->m_subviews, [&](auto& v) { return v.get() == this; });
    m_superview = nullptr;
    setNextResponder(nullptr);
    setWindow(nullptr);
    viewDidMoveToSuperview();
}

void View::replaceSubview(const View* oldView, std::shared_ptr<View> newView) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == oldView; });
    if (it == m_subviews.end())
        return;
    // Removal invalidates the iterator, so the place is remembered as the sibling just below; null
    // means the old view was at the very back.
    const View* after = it == m_subviews.begin() ? nullptr : std::prev(it)->get();
    (*it)->removeFromSuperview();
    if (after)
        addSubview(std::move(newView), Ordering::Above, after);
    else
        addSubview(std::move(newView), Ordering::Below, nullptr);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

// Searches level by level, starting with this view, so with duplicate tags the one nearest to it
// wins.
View* View::viewWithTag(int64_t tag) {
    std::deque<View*> queue{this};
    while (!queue.empty()) {
        View* v = queue.front();
        queue.pop_front();
        if (v->tag() == tag)
            return v;
        for (auto& s : v->m_subviews)
            queue.push_back(s.get());
    }
    return nullptr;
}

void View::setHidden(bool hidden) {
    if (hidden == m_hidden)
        return;
    // setNeedsDisplayInRect does nothing in the window for a hidden view, so hiding marks the area
    // before the flag changes and showing marks it after.
    if (hidden)
        setNeedsDisplay(true);
    m_hidden = hidden;
    if (!hidden)
        setNeedsDisplay(true);
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->m_superview) {
        if (v->m_hidden)
            return true;
    }
    return false;
}

// The first hook runs with the old window still set. The second runs after the subviews have been
// moved, so it finds the whole subtree in the new window.
void View::setWindow(Window* window) {
    if (window == m_window)
        return;
    viewWillMoveToWindow(window);
    m_window = window;
    for (auto& subview : m_subviews)
        subview->setWindow(window);
    viewDidMoveToWindow();
    if (window) {
        m_needsDisplay = false;
        setNeedsDisplay(true);
    }
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
    for (auto& subview : m_subviews)
        subview->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Shares the change of the superview's extent among the flexible parts of one axis, in proportion to
// their extents (evenly when those are all zero).
void distribute(double& origin, double& extent, double base, double oldTotal, double newTotal, bool minFlex,
                bool sizeFlex, bool maxFlex) {
    int count = minFlex + sizeFlex + maxFlex;
    if (count == 0)
        return;
    double minPart = origin - base;
    // The far margin is what the near margin and the extent leave of the old total.
    double maxPart = oldTotal - minPart - extent;
    double delta = newTotal - oldTotal;
    double total = (minFlex ? std::max(minPart, 0.0) : 0) + (sizeFlex ? std::max(extent, 0.0) : 0) +
                   (maxFlex ? std::max(maxPart, 0.0) : 0);
    // With origin 20, extent 60 and far margin 120 in 200, growing to 260 with size and far margin
    // flexible shares 60 over 180: the extent gains 20 and becomes 80, and the margin gets the
    // other 40. Negative parts count as zero.
    auto share = [&](double part) { return total > 0 ? delta * std::max(part, 0.0) / total : delta / count; };
    double minShare = minFlex ? share(minPart) : 0;
    double sizeShare = sizeFlex ? share(extent) : 0;
    origin += minShare;
    // The far margin's share is not stored, as it follows from origin and extent. Shrinking stops
    // at zero.
    extent = std::max(0.0, extent + sizeShare);
}
} // namespace

void View::resizeWithOldSuperviewSize(Size oldSize) {
    if (!m_superview || m_autoresizingMask == NotSizable)
        return;
    Rect frame = m_frame;
    Rect super = m_superview->bounds();
    distribute(frame.origin.x, frame.size.width, super.origin.x, oldSize.width, super.size.width,
               m_autoresizingMask & MinXMargin, m_autoresizingMask & WidthSizable, m_autoresizingMask & MaxXMargin);
    distribute(frame.origin.y, frame.size.height, super.origin.y, oldSize.height, super.size.height,
               m_autoresizingMask & MinYMargin, m_autoresizingMask & HeightSizable, m_autoresizingMask & MaxYMargin);
    setFrame(frame);
}

void View::setNeedsDisplay(bool needsDisplay) {
    if (!needsDisplay) {
        m_needsDisplay = false;
        return;
    }
    // Clearing just resets the flag, while setting also passes the area to the window.
    setNeedsDisplayInRect(m_bounds);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    // The flag is set even without a window or while hidden; just the window's dirty area is left
    // untouched then.
    m_needsDisplay = true;
    if (!m_window || m_hidden)
        return;
    Rect inWindow = transformRect(transformToWindow(), rect.intersection(m_bounds));
    if (!inWindow.isEmpty())
        m_window->invalidateRect(inWindow);
}

void View::displayIfNeeded() {
    if (m_window)
        m_window->displayIfNeeded();
}

void View::drawRect(const Rect&) {}

void View::clearNeedsDisplay() {
    m_needsDisplay = false;
}

// The dirty rectangle arrives in the superview's coordinates, like the frame. It is converted to
// this view's own and cut to its bounds, so subtrees outside it are skipped.
void View::drawHierarchy(Graphics& graphics, const Rect& dirtyRect) {
    if (m_hidden)
        return;
    if (!dirtyRect.intersects(m_frame))
        return;
    AffineTransform toSuper = transformToSuperview();
    AffineTransform fromSuper = toSuper.inverted();
    Rect dirty = transformRect(fromSuper, dirtyRect).intersection(m_bounds);
    if (dirty.isEmpty())
        return;
    Graphics::StateGuard guard(graphics);
    graphics.concat(toSuper);
    // A clip view's edge hides what is scrolled away, which cuts nothing short.
    std::optional<controlLook::ShownAreaScope> shown;
    // The scope is a local of this method, so it also covers the drawing of the subviews. It is
    // given the bounds under the full current transform, hence after the concat above.
    if (controlLook::recordsCutLabels() && !dynamic_cast<ClipView*>(this))
        shown.emplace(transformRect(graphics.currentTransform(), m_bounds));
    drawContents(graphics, dirty);
}

// Takes a rectangle in the view's own coordinates and expects the graphics to be in them already.
// The view draws first and its subviews over it, back to front, inside the same clip.
void View::drawContents(Graphics& graphics, const Rect& dirtyRect) {
    Rect dirty = dirtyRect.intersection(m_bounds);
    if (m_hidden || dirty.isEmpty())
        return;
    Graphics::StateGuard guard(graphics);
    bool wasFlipped = graphics.isFlipped();
    graphics.clipToRect(dirty);
    graphics.setFlipped(isFlipped());
    drawRect(dirty);
    // A partial redraw leaves the flag set, because the rest of the view may still be out of date.
    if (dirty.contains(m_bounds))
        clearNeedsDisplay();
    for (auto& subview : m_subviews)
        subview->drawHierarchy(graphics, dirty);
    graphics.setFlipped(wasFlipped);
}

// The point is in the superview's coordinates. The search runs front to back and returns the
// deepest hit; a subview is not reached where it sticks out of this frame.
View* View::hitTest(Point point) {
    if (m_hidden || !m_frame.contains(point))
        return nullptr;
    Point local = transformToSuperview().inverted().transformPoint(point);
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (View* hit = (*it)->hitTest(local))
            return hit;
    }
    return this;
}

bool View::performKeyEquivalent(const Event& event) {
    if (m_hidden)
        return false;
    // Works on a copy because a handler may add or remove subviews, which would invalidate the
    // iterators; the copied pointers also keep them alive meanwhile.
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if ((*it)->performKeyEquivalent(event))
            return true;
    }
    return false;
}

// Maps the bounds onto the frame, with scale 1 for an empty axis. A topmost view is treated as
// lying in an unflipped space.
AffineTransform View::transformToSuperview() const {
    double sx = m_bounds.size.width != 0 ? m_frame.size.width / m_bounds.size.width : 1;
    double sy = m_bounds.size.height != 0 ? m_frame.size.height / m_bounds.size.height : 1;
    bool superFlipped = m_superview && m_superview->isFlipped();
    if (isFlipped() == superFlipped)
        return {sx, 0, 0, sy, m_frame.origin.x - m_bounds.origin.x * sx, m_frame.origin.y - m_bounds.origin.y * sy};
    // The two differ in direction, so y is mirrored: for a frame at y 20 of height 50 with
    // unscaled bounds at 0, local 0 maps to 70 and local 50 to 20.
    return {sx,
            0,
            0,
            -sy,
            m_frame.origin.x - m_bounds.origin.x * sx,
            m_frame.origin.y + m_frame.size.height + m_bounds.origin.y * sy};
}

AffineTransform View::transformToWindow() const {
    AffineTransform transform;
    // Appends from the inside out: this view's step is applied first, the topmost view's last.
    for (const View* v = this; v; v = v->m_superview)
        transform.append(v->transformToSuperview());
    return transform;
}

// A null view stands for window coordinates, here and in the other conversions. Going through the
// window lets two views convert without being related, provided they share one.
Point View::convertPointFromView(Point point, const View* view) const {
    Point inWindow = view ? view->transformToWindow().transformPoint(point) : point;
    return transformToWindow().inverted().transformPoint(inWindow);
}

Point View::convertPointToView(Point point, const View* view) const {
    Point inWindow = transformToWindow().transformPoint(point);
    return view ? view->transformToWindow().inverted().transformPoint(inWindow) : inWindow;
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    Rect inWindow = view ? transformRect(view->transformToWindow(), rect) : rect;
    return transformRect(transformToWindow().inverted(), inWindow);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    Rect inWindow = transformRect(transformToWindow(), rect);
    return view ? transformRect(view->transformToWindow().inverted(), inWindow) : inWindow;
}

// Converted as a rectangle, so that a flip between the views doesn't leave a negative height.
Size View::convertSizeFromView(Size size, const View* view) const {
    return convertRectFromView({{0, 0}, size}, view).size;
}

Size View::convertSizeToView(Size size, const View* view) const {
    return convertRectToView({{0, 0}, size}, view).size;
}

// Cuts the bounds by what each ancestor shows, from the topmost view down, and is empty when the
// view is scrolled fully out of sight.
Rect View::visibleRect() const {
    if (!m_superview)
        return m_bounds;
    Rect parentVisible = m_superview->visibleRect();
    return transformRect(transformToSuperview().inverted(), parentVisible).intersection(m_bounds);
}

// Starts at the superview, so a clip view asking gets the one around it, not itself.
ClipView* View::enclosingClipView() const {
    for (View* v = m_superview; v; v = v->m_superview) {
        if (auto* clip = dynamic_cast<ClipView*>(v))
            return clip;
    }
    return nullptr;
}

ScrollView* View::enclosingScrollView() const {
    for (View* v = m_superview; v; v = v->m_superview) {
        if (auto* scroll = dynamic_cast<ScrollView*>(v))
            return scroll;
    }
    return nullptr;
}

// Works on the nearest clip view alone; false also results when there is none.
bool View::scrollRectToVisible(const Rect& rect) {
    ClipView* clip = enclosingClipView();
    if (!clip)
        return false;
    return clip->scrollRectToVisibleInDocument(clip->convertRectFromView(rect, this));
}

void View::scrollPoint(Point point) {
    if (ClipView* clip = enclosingClipView())
        clip->scrollToPoint(clip->convertPointFromView(point, this));
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
    if (area)
        m_trackingAreas.push_back(std::move(area));
}

void View::removeTrackingArea(const TrackingArea* area) {
    std::erase_if(m_trackingAreas, [&](auto& a) { return a.get() == area; });
}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    m_cursorRects.push_back({rect, cursor});
}

// Tags count up and are not handed back on removal, so an old tag can't remove a newer rectangle.
int64_t View::addToolTipRect(const Rect& rect, std::string text) {
    int64_t tag = m_nextToolTipTag++;
    m_toolTipRects.push_back({tag, rect, std::move(text)});
    return tag;
}

void View::removeToolTip(int64_t tag) {
    std::erase_if(m_toolTipRects, [&](auto& t) { return t.tag == tag; });
}

void View::removeAllToolTips() {
    m_toolTipRects.clear();
    m_toolTip.clear();
}

// Where rectangles overlap the one added last wins; the view's general tool tip applies where none
// matches.
std::string View::toolTipAtPoint(Point point) const {
    for (auto it = m_toolTipRects.rbegin(); it != m_toolTipRects.rend(); ++it) {
        if (it->rect.contains(point))
            return it->text;
    }
    return m_bounds.contains(point) ? m_toolTip : std::string();
}

uint64_t View::dragPasteboard(Pasteboard& pasteboard, const Event& event, uint64_t operationMask) {
    return runDrag(pasteboard, event, operationMask, nullptr, {});
}

uint64_t View::dragImage(const Image& image, Point at, Size offset, const Event& event, Pasteboard& pasteboard,
                         uint64_t operationMask) {
    // The drag works in window coordinates, so the image's position is converted before the offset
    // is added.
    Point origin = convertPointToView(at, nullptr);
    return runDrag(pasteboard, event, operationMask, &image, {origin.x + offset.width, origin.y + offset.height});
}

// Returns the operation carried out, or none when the drop is refused, the events run out or the
// view has no window.
uint64_t View::runDrag(Pasteboard& pasteboard, const Event& event, uint64_t operationMask, const Image* image,
                       Point imageOrigin) {
    if (!m_window)
        return DragOperationNone;
    // The nested loop delivers to code that may remove this view. The reference keeps it alive,
    // and the window is remembered separately because removal clears m_window.
    auto keep = shared_from_this();
    Window* window = m_window;
    const Point start = event.locationInWindow();
    DraggingInfo info(pasteboard, window, start, operationMask, this);
    // The image keeps its place relative to the mouse.
    auto follow = [&](Point mouse) {
        info.setDraggingLocation(mouse);
        if (!image)
            return;
        // An image at (50, 50) grabbed at (60, 55) is at (70, 60) once the mouse reaches (80, 65).
        info.setDraggedImage(image, {imageOrigin.x + mouse.x - start.x, imageOrigin.y + mouse.y - start.y});
        window->setDraggedImage(image, info.draggedImageLocation());
    };
    // Clears the window's image on each way out, so that it doesn't keep a pointer to the caller's
    // image.
    struct ClearImage {
        Window* window;
        ~ClearImage() { window->setDraggedImage(nullptr); }
    } clearImage{window};
    follow(start);
    // Announces the drag at its starting point before the first event, so a target under the mouse
    // hears of it at once.
    uint64_t operation = window->dragMoved(info);
    while (auto next = window->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                     eventMaskFromType(EventType::LeftMouseUp))) {
        follow(next->locationInWindow());
        // Out of the window (or over another program's window), the windowing system carries the drag on
        // to other programs where it can.
        if (next->type() == EventType::LeftMouseDragged) {
            // A value means the drag ended outside this window. Targets here are told it left, and
            // the answer is cut to the operations the source allows.
            if (auto dropped = Application::shared().backend().dragOutOfWindow(*window, pasteboard, operationMask,
                                                                               next->locationInWindow())) {
                window->dragExited(info);
                return *dropped & operationMask;
            }
        }
        // Also runs for the mouse up, so the operation returned is the one agreed at the point of
        // release.
        operation = window->dragMoved(info);
        if (next->type() == EventType::LeftMouseUp)
            return window->dragDropped(info) ? operation : DragOperationNone;
    }
    window->dragExited(info);
    return DragOperationNone;
}

void View::setNextKeyView(const std::shared_ptr<View>& view) {
    // The old view may have been given another predecessor since: after A to C and then B to C, C
    // points back to B, and relinking A must not clear that.
    if (View* old = nextKeyView(); old && old->previousKeyView() == this)
        old->m_previousKeyView.reset();
    m_nextKeyView = view;
    if (view)
        view->m_previousKeyView = weak_from_this();
}

bool View::canBecomeKeyView() const {
    return acceptsFirstResponder() && m_window && !isHiddenOrHasHiddenAncestor();
}

View* View::nextValidKeyView() const {
    // Key view links may form a ring, perhaps one that doesn't include this view. Stopping at the
    // first view met twice ends the walk, and starting with this view keeps it from being its own
    // result.
    std::unordered_set<const View*> seen{this};
    for (View* v = nextKeyView(); v && seen.insert(v).second; v = v->nextKeyView()) {
        if (v->canBecomeKeyView())
            return v;
    }
    return nullptr;
}

View* View::previousValidKeyView() const {
    std::unordered_set<const View*> seen{this};
    for (View* v = previousKeyView(); v && seen.insert(v).second; v = v->previousKeyView()) {
        if (v->canBecomeKeyView())
            return v;
    }
    return nullptr;
}

} // namespace platform
