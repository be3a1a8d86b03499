/*
 * Stacks its subviews under an optional title header that collapses or expands them when pressed.
 * Every change of a display setting ends in tile, which computes the header height, places the
 * subviews, sets the view's own size and then has an enclosing view of this class do the same.
 * Drawing and mouse handling rely on the header height stored there, and a height of 0 means there
 * is no header to draw or press.
 */
#include "inspectors/QXInspectorView.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Font headerFont() {
    return platform::Font::systemFont(11);
}

} // namespace

QXInspectorView::QXInspectorView(platform::Rect frame) : View(frame) {}

void QXInspectorView::setNewLook(bool newLook) {
    if (newLook == m_newLook)
        return;
    m_newLook = newLook;
    // The new look has no header to press, so a collapsed view could not be opened by the mouse.
    // The flag is set directly so that tile runs once for both changes.
    if (newLook)
        m_collapsed = false;
    tile();
}

void QXInspectorView::setDrawHeader(bool drawHeader) {
    if (drawHeader == m_drawHeader)
        return;
    m_drawHeader = drawHeader;
    tile();
}

void QXInspectorView::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    tile();
}

// With a font line height of 13.2 the header is 14 + 2 = 16 high. Subviews of 30 and 50 then go to
// 20 and 50, and the total is 100 + 4 = 104; collapsed, the view is just 16 high.
void QXInspectorView::tile() {
    m_headerHeight = 0;
    double y = 0;
    if (!m_title.empty() && m_drawHeader && !m_newLook) {
        m_headerHeight = float(std::ceil(headerFont().defaultLineHeight()) + 2);
        y = m_headerHeight + (m_collapsed ? 0 : 4);
    }
    // The width is that of the widest subview, hidden ones included, so collapsing does not change
    // it. It must be known before the second loop, which widens narrower subviews that allow it.
    float width = 0;
    for (const auto& view : subviews())
        width = std::max(width, float(view->frame().width()));
    for (const auto& view : subviews()) {
        if (m_collapsed) {
            view->setHidden(true);
            continue;
        }
        // Expanding shows every subview, including one that other code had hidden.
        view->setHidden(false);
        platform::Rect frame = view->frame();
        frame.origin = {0, y};
        if (frame.width() < width && (view->autoresizingMask() & WidthSizable))
            frame.size.width = width;
        view->setFrame(frame);
        y += frame.height();
    }
    if (!m_title.empty() && !m_collapsed && m_drawHeader)
        y += 4;
    const bool autoresizes = autoresizesSubviews();
    // The subviews already have their final frames, and autoresizing would alter them again when
    // the size changes. The earlier setting is put back afterwards.
    setAutoresizesSubviews(false);
    setFrameSize({width, y});
    setAutoresizesSubviews(autoresizes);
    if (auto* container = dynamic_cast<QXInspectorView*>(superview()))
        container->tile();
    setNeedsDisplay(true);
}

void QXInspectorView::drawRect(const platform::Rect&) {
    if (!m_drawHeader && !m_newLook)
        return;
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    const double h = m_headerHeight;
    const platform::Rect area = bounds();
    const platform::Color shadow = platform::Color::gray(0.5);
    if (!m_title.empty() && h > 0) {
        graphics->setFillColor(platform::Color::gray(2.0 / 3));
        graphics->fillRect({0, 0, area.width(), h});
        platform::controlLook::drawLabel(m_title, {0, 0, area.width(), h}, headerFont(),
                                         platform::controlLook::text(true));
    }
    // When collapsed, the view is exactly as high as its header, so the bottom line drawn further
    // down already falls on this spot.
    if (!m_collapsed && h != 0) {
        graphics->setFillColor(shadow);
        graphics->fillRect({0, h - 1, area.width(), 1});
    }
    if (m_newLook) {
        graphics->setFillColor(platform::Color::gray(0.8));
        // The separators leave 16 free at both sides: a subview 272 wide gets a line from 16 to
        // 256. Subviews no higher than 16 get none.
        for (const auto& view : subviews())
            if (!view->isHidden() && view->frame().height() > 16)
                graphics->fillRect({16, view->frame().maxY() - 1, view->frame().width() - 32, 1});
    } else if (h != 0) {
        graphics->setFillColor(shadow);
        graphics->fillRect({0, area.maxY() - 1, area.width(), 1});
    }
    if (h != 0)
        if (auto arrow = platform::Image::named(m_collapsed ? "inspector_collapsed" : "inspector_expanded")) {
            // For a header of 16 and an arrow 9 high, the inset is 3.5 and the arrow is drawn at
            // (3, 3).
            const double inset = std::floor(h - arrow->size().height) * 0.5;
            arrow->drawAtPoint({inset - 0.5, h - inset - 0.5 - arrow->size().height});
        }
}

void QXInspectorView::mouseDown(const platform::Event& event) {
    if (m_title.empty() || !(m_headerHeight > 0))
        return;
    const platform::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // Only the first 16 units of the view react, whatever the header's actual height.
    if (point.y >= 16)
        return;
    const uint64_t flags = event.modifierFlags();
    // Only views of exactly the same class count, not subclasses. They are gathered before any of
    // them changes, because each change lays out the container again.
    std::vector<QXInspectorView*> siblings;
    if (superview())
        for (const auto& view : superview()->subviews())
            if (auto* sibling = dynamic_cast<QXInspectorView*>(view.get());
                sibling && sibling != this && typeid(*sibling) == typeid(*this))
                siblings.push_back(sibling);
    // With Command held, this view ends up open and its siblings closed, even if it was open
    // already. This is tested first, so it wins when Alternate is held too.
    if (flags & platform::CommandKeyMask) {
        for (auto* sibling : siblings)
            sibling->setCollapsed(true);
        setCollapsed(false);
        return;
    }
    setCollapsed(!m_collapsed);
    // The siblings take the state this view has just changed to, so they all end up alike whatever
    // they were before.
    if (flags & platform::AlternateKeyMask)
        for (auto* sibling : siblings)
            sibling->setCollapsed(m_collapsed);
}
