/*
 * Draws a layout's whole map centred in the view, at a fixed scale or at one worked out afresh
 * from the sizes of map and view. The constructor creates the layout context, registers the
 * controller as its observer and a repainter with the document; detachFromController undoes this,
 * and the destructor calls it too. Drawing goes through mapBounds, which brings the layout up to
 * date before measuring. Without a document there is no context and only the white background
 * appears.
 */
#include "window/QXCanvasView.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// In canvas units, added before scaling, so the margin shrinks and grows with the map.
constexpr double Margin = 20;

// Turns document changes into a redraw of the whole view; a pending layout then runs during that
// draw. It refers to the view directly and so must be unregistered before the view goes.
class Repainter : public HSObserver {
public:
    explicit Repainter(platform::View& view) : m_view(view) {}
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string&) override { repaint(); }
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string&) override { repaint(); }
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string&) override { repaint(); }
    void notifiedOfNodeAttach(QXNode*) override { repaint(); }
    void notifiedOfNodeDetach(QXNode*) override { repaint(); }

private:
    void repaint() { m_view.setNeedsDisplay(true); }
    platform::View& m_view;
};
constexpr double MinimumScale = 0.1, MaximumScale = 4.0;

} // namespace

QXCanvasView::QXCanvasView(QXWindowController& controller, QXWindowController::ViewKind kind)
    : m_controller(&controller) {
    setAutoresizingMask(WidthSizable | HeightSizable);
    auto* node = controller.documentNode();
    std::string name = QXWindowController::layoutNameForViewKind(kind);
    // A kind without a layout name, and the gantt one, are shown with the mindmap layout.
    if (name.empty() || name == "gantt")
        name = "mindmap";
    if (!node)
        return;
    m_context = QXLayoutContext::create(std::static_pointer_cast<QXDocumentNode>(node->shared_from_this()),
                                        node->layoutForName(name));
    // Needs a controller already owned by a shared pointer. The observer pointer made from it
    // shares that ownership but points to the observer base.
    std::shared_ptr<QXWindowController> owner(
        std::static_pointer_cast<QXWindowController>(controller.shared_from_this()));
    m_context->addObserver(std::shared_ptr<QXLayoutContextObserver>(owner, owner.get()));
    m_repainter = std::make_shared<Repainter>(*this);
    node->addToObservers(m_repainter);
}

QXCanvasView::~QXCanvasView() {
    detachFromController();
}

void QXCanvasView::detachFromController() {
    // The document is reached through the context, so this must come before the context is
    // released. Everything is null afterwards, which makes a second call, such as the
    // destructor's, do nothing.
    if (m_repainter && m_context && m_context->documentNode())
        m_context->documentNode()->removeFromObservers(m_repainter.get());
    m_repainter.reset();
    if (m_context) {
        if (m_controller)
            m_context->removeObserver(m_controller);
        m_context->invalidate();
        m_context.reset();
    }
    m_controller = nullptr;
}

platform::Rect QXCanvasView::mapBounds() {
    if (!m_context)
        return {0, 0, 1, 1};
    m_context->performLayoutIfNeeded();
    platform::Rect all;
    for (auto* cell : m_context->drawStack())
        all = all.united(cell->convertRectToCell(cell->bounds(), nullptr));
    if (all.isEmpty())
        all = {0, 0, 1, 1};
    // A negative inset widens the rectangle: 300 by 100 becomes 340 by 140.
    return all.insetBy(-Margin, -Margin);
}

double QXCanvasView::fittingScale() {
    platform::Rect map = mapBounds();
    platform::Rect area = bounds();
    if (map.width() <= 0 || map.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return 1;
    // The tighter direction decides: a map of 800 by 400 in a view of 400 by 300 gives min(0.5,
    // 0.75) = 0.5.
    return std::clamp(std::min(area.width() / map.width(), area.height() / map.height()), MinimumScale,
                      MaximumScale);
}

double QXCanvasView::scaleFactor() const {
    // Measuring may run a layout, hence the cast in a const method. Fit may also enlarge a small
    // map, while FitIfBig stops at 1.
    auto* self = const_cast<QXCanvasView*>(this);
    switch (m_zoom) {
    case Zoom::Fit:
        return self->fittingScale();
    case Zoom::FitIfBig:
        return std::min(1.0, self->fittingScale());
    default:
        return m_scale;
    }
}

void QXCanvasView::setScaleFactor(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        return;
    m_zoom = Zoom::Fixed;
    m_scale = std::clamp(scale, MinimumScale, MaximumScale);
    setNeedsDisplay(true);
}

void QXCanvasView::fitToScreen() {
    m_zoom = Zoom::Fit;
    setNeedsDisplay(true);
}

void QXCanvasView::scaleToFitIfBig() {
    m_zoom = Zoom::FitIfBig;
    setNeedsDisplay(true);
}

// Ten percentage points up or down on the grid that starts at the smallest scale.
void QXCanvasView::zoomIn() {
    // From 0.87 the quotient is 7.7, so step is 8 and the next scale 0.9. The small addend keeps a
    // scale that lies on the grid, but is stored slightly too low, from being sent to itself. At
    // the maximum nothing changes, not even the zoom mode.
    double step = std::floor((scaleFactor() - MinimumScale) / 0.1 + 1e-6) + 1;
    double next = MinimumScale + step * 0.1;
    if (next <= MaximumScale + 1e-9)
        setScaleFactor(next);
}

void QXCanvasView::zoomOut() {
    // The mirror of zoomIn: 0.87 goes to 0.8, and at 0.1 the next step would be 0, so the call has
    // no effect.
    double step = std::ceil((scaleFactor() - MinimumScale) / 0.1 - 1e-6) - 1;
    double next = MinimumScale + step * 0.1;
    if (next >= MinimumScale - 1e-9)
        setScaleFactor(next);
}

void QXCanvasView::drawRect(const platform::Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    graphics->setFillColor(platform::Color::whiteColor());
    graphics->fillRect(dirtyRect);
    if (!m_context)
        return;
    platform::Rect map = mapBounds();
    double scale = scaleFactor();
    platform::Rect area = bounds();
    // Half of the space left over; it is negative when the map is larger than the view, which then
    // overhangs equally on both sides.
    double x = area.minX() + (area.width() - map.width() * scale) / 2;
    double y = area.minY() + (area.height() - map.height() * scale) / 2;
    platform::Graphics::StateGuard guard(*graphics);
    // Applied to the map in reverse order: its corner moves to the origin, it is scaled, then
    // shifted to the centred position, rounded to whole units.
    graphics->translate(std::round(x), std::round(y));
    graphics->scale(scale, scale);
    graphics->translate(-map.minX(), -map.minY());
    m_context->drawRect(map);
}
