/*
 * Keeps a panel attached to a parent window and fitted into that window's work area. Attaching
 * registers for the parent's closing and for resizes of the parent and of the panel itself; each
 * resize runs slaveAdjustWindow, which computes a frame with slaveFrameForRect, applies it and
 * then records which edges the panel now touches. Those edge flags steer the next adjustment, so a
 * panel resting on the right edge follows it when the parent grows. Corner dragging goes through
 * the same fitting by way of resizedFrame.
 */
#include "shell/QXSlavePanel.h"

#include "platform/foundation/NotificationCenter.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

QXSlavePanel::QXSlavePanel(Rect contentRect, uint64_t styleMask) : Panel(contentRect, styleMask) {}

QXSlavePanel::~QXSlavePanel() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The parent is held as a plain pointer, so its closing notification detaches the panel through
// this same method with null. Attaching to the current parent again does nothing, which avoids
// doubled observers.
void QXSlavePanel::setSlaveParentWindow(platform::Window* parent) {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_parent == parent)
        return;
    // Drops every registration of this panel, its own resize included, so a change of parent
    // starts from none.
    if (m_parent)
        center.removeObserver(this);
    m_parent = parent;
    m_slaveMode = parent != nullptr;
    if (!parent)
        return;
    center.addObserver(this, platform::WindowWillCloseNotification, parent,
                       [this](const platform::Notification&) { setSlaveParentWindow(nullptr); });
    center.addObserver(this, platform::WindowDidResizeNotification, parent,
                       [this](const platform::Notification&) { slaveAdjustWindow(); });
    // The panel's own resizes are fitted too. setFrame in slaveAdjustWindow can lead back here,
    // and m_adjusting ends that round.
    center.addObserver(this, platform::WindowDidResizeNotification, this,
                       [this](const platform::Notification&) { slaveAdjustWindow(); });
    // Starts with no edge flags, so the first fit uses the panel's present place and not the edges
    // it held under an earlier parent.
    slaveWindowDidMove();
}

Rect QXSlavePanel::workAreaScreenRect() const {
    if (!m_parent || !m_parent->windowController())
        return {};
    if (auto* controller = dynamic_cast<QXWindowController*>(m_parent->windowController()))
        return controller->workAreaScreenRect();
    Rect visible = m_parent->frame();
    return {visible.origin.x, visible.origin.y + 12, visible.width() - 14, visible.height() - 10};
}

Rect QXSlavePanel::slaveFrameForRect(Rect f, const Rect& a) const {
    if (!m_slaveMode)
        return f;
    // Top and right are corrected before bottom and left, so for a frame larger than the area the
    // lower left corner wins. With an area from 0 to 500 and a frame 600 high at y 0, the top rule
    // gives y -100, the bottom rule brings it back to 0, and the height is cut to 500 further
    // down.
    f = f.standardized();
    if (f.maxY() > a.maxY())
        f.origin.y = a.maxY() - f.height();
    if (f.maxX() > a.maxX())
        f.origin.x = a.maxX() - f.width();
    if (f.minY() < a.minY())
        f.origin.y = a.minY();
    if (f.minX() < a.minX())
        f.origin.x = a.minX();
    // Limits the frame's area by shortening its smaller side. In a 1000 by 800 work area with 0.25
    // the limit is 200000; a frame of 800 by 400 has 320000, so its height becomes 200000 / 800 =
    // 250.
    if (m_squareSize > 0) {
        const float limit = m_squareSize * float(a.height()) * float(a.width());
        if (limit < float(f.width()) * float(f.height())) {
            if (f.width() > f.height())
                f.size.height = std::ceil(limit / float(f.width()));
            else
                f.size.width = std::ceil(limit / float(f.height()));
        }
    }
    f.size.height = std::min(f.size.height, a.height());
    f.size.width = std::min(f.size.width, a.width());
    // Cutting the size keeps the origin, so the top and right edges may come away from the area;
    // the sticky step below pulls them back. With an area height of 800 and a fraction of 0.5, a
    // frame at y 200 with height 600 shrinks to 400, and Top then moves it to y 400.
    if (m_relativeSize.height > 0 && f.height() > a.height() * m_relativeSize.height)
        f.size.height = std::ceil(a.height() * m_relativeSize.height);
    if (m_relativeSize.width > 0 && f.width() > a.width() * m_relativeSize.width)
        f.size.width = std::ceil(a.width() * m_relativeSize.width);
    // Sticky edges: top like right, bottom like left.
    double y = f.origin.y;
    bool moved = false;
    if ((m_flags & Top) && f.maxY() < a.maxY()) {
        y = a.maxY() - f.height();
        moved = true;
    }
    // Compares with the place the Top rule proposed, so with both flags set and a frame shorter
    // than the area, Bottom wins. The frame is moved and not stretched.
    if ((m_flags & Bottom) && a.minY() < y)
        f.origin.y = a.minY();
    else if (moved)
        f.origin.y = y;
    double x = f.origin.x;
    moved = false;
    if ((m_flags & Right) && f.maxX() < a.maxX()) {
        x = a.maxX() - f.width();
        moved = true;
    }
    if ((m_flags & Left) && a.minX() < x)
        f.origin.x = a.minX();
    else if (moved)
        f.origin.x = x;
    return f;
}

// An edge that reaches past the area counts as touching. Bits outside AllEdges are carried over
// unchanged.
void QXSlavePanel::slaveSetStickyFlags() {
    const Rect f = frame(), a = workAreaScreenRect();
    uint32_t flags = m_flags & ~uint32_t(AllEdges);
    if (f.maxY() >= a.maxY())
        flags |= Top;
    if (f.minY() <= a.minY())
        flags |= Bottom;
    if (f.maxX() >= a.maxX())
        flags |= Right;
    if (f.minX() <= a.minX())
        flags |= Left;
    m_flags = flags;
}

void QXSlavePanel::slaveAdjustWindow() {
    if (!m_slaveMode || m_adjusting)
        return;
    m_adjusting = true;
    // The frame is fitted with the old flags first and the flags are read from the result
    // afterwards. In the other order, a parent that has just grown would clear the flags before
    // they could pull the panel along.
    setFrame(slaveFrameForRect(frame(), workAreaScreenRect()), false);
    slaveSetStickyFlags();
    m_adjusting = false;
}

// Forgets the old edges before fitting; otherwise a panel moved away from an edge would be pulled
// straight back to it.
void QXSlavePanel::slaveWindowDidMove() {
    m_flags &= ~uint32_t(AllEdges);
    slaveAdjustWindow();
}

void QXSlavePanel::setRelativeSize(platform::Size size) {
    auto clamp = [](double value) { return std::clamp(value, 0.1, 1.0); };
    const platform::Size clamped{clamp(size.width), clamp(size.height)};
    if (clamped.width == m_relativeSize.width && clamped.height == m_relativeSize.height)
        return;
    m_relativeSize = clamped;
    if (m_slaveMode)
        slaveAdjustWindow();
}

void QXSlavePanel::setSquareSize(float size) {
    m_squareSize = std::clamp(size, 0.1f, 1.0f);
}

uint32_t QXSlavePanel::resizeCornerAtPoint(platform::Point p) const {
    const double w = frame().width(), h = frame().height();
    if (p.x < CornerSize && p.y > h - CornerSize)
        return Top | Left;
    if (p.x > w - CornerSize && p.y > h - CornerSize)
        return Top | Right;
    if (p.x > w - CornerSize && p.y < CornerSize)
        return Bottom | Right;
    if (p.x < CornerSize && p.y < CornerSize)
        return Bottom | Left;
    return 0;
}

// A side named in the corner moves by growing the size; without Right or Top the left or bottom
// edge moves instead, and the opposite edge stays. The minimum size caps the shift: from x 100 and
// width 300 with a minimum of 200, dx 150 is cut to 100, giving x 200, width 200 and a right edge
// still at 400.
Rect QXSlavePanel::resizedFrame(uint32_t corner, const Rect& start, double dx, double dy) const {
    const platform::Size minimum = minSize();
    Rect f = start;
    if (corner & Right) {
        f.size.width = std::max(minimum.width, start.width() + dx);
    } else {
        const double d = std::min(dx, start.width() - minimum.width);
        f.origin.x = start.origin.x + d;
        f.size.width = start.width() - d;
    }
    if (corner & Top) {
        f.size.height = std::max(minimum.height, start.height() + dy);
    } else {
        const double d = std::min(dy, start.height() - minimum.height);
        f.origin.y = start.origin.y + d;
        f.size.height = start.height() - d;
    }
    const Rect area = workAreaScreenRect();
    Rect inside = f.intersection(area);
    Rect constrained = slaveFrameForRect(inside, area);
    // The fixed edge stays where it was.
    if (!(corner & Right))
        constrained.origin.x -= constrained.width() - inside.width();
    // Trimming keeps the origin, so a bottom drag must shift it to hold the top. A height of 500
    // at y 100 trimmed to 400 moves to y 200, and the top stays at 600.
    if (!(corner & Top))
        constrained.origin.y -= constrained.height() - inside.height();
    return constrained;
}
