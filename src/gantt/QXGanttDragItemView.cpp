/*
 * Holds the geometry of one drag overlay and paints it: a setter stores coordinates, picks the
 * type and requests a redraw, and drawRect paints by that type.
 */
#include "gantt/QXGanttDragItemView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "utilities/QXLineStyle.h"

void QXGanttDragItemView::setLinkPoint1Point2(platform::Point p1, platform::Point p2) {
    m_linkPoint1 = p1;
    m_linkPoint2 = p2;
    m_type = Link;
    setNeedsDisplay(true);
}

// Switches the type to Frame, so a caller that wants the deadline mark in this rectangle must call
// setType(Deadline) afterwards.
void QXGanttDragItemView::setObjectFrame(const platform::Rect& frame) {
    m_itemFrame = frame;
    m_type = Frame;
    setNeedsDisplay(true);
}

void QXGanttDragItemView::drawRect(const platform::Rect&) {
    const platform::Color blue = platform::Color::rgb(0, 0, 1);
    switch (m_type) {
    case Link: {
        platform::BezierPath path;
        path.moveTo(m_linkPoint1);
        path.lineTo(m_linkPoint2);
        path.setLineWidth(2);
        path.setLineCapStyle(platform::BezierPath::LineCap::Round);
        applyDashStyle(path, 2);
        blue.setStroke();
        path.stroke();
        break;
    }
    case Frame:
        // A one-point frame inside the integral rectangle.
        blue.setStroke();
        // The half-point inset centres the stroke inside the edge points: a frame from 10 to 30 is
        // stroked along 10.5 and 29.5.
        platform::BezierPath::strokeRect(m_itemFrame.integral().insetBy(0.5, 0.5));
        break;
    case Deadline:
        if (auto image = platform::Image::named("gantt_deadline_blue"))
            image->drawInRect(m_itemFrame);
        break;
    default:
        break;
    }
}
