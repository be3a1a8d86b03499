#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <optional>

class QXGanttView;
class QXTaskNode;
namespace platform {
class View;
}

// One task link of the Gantt chart: an orthogonal polyline from the predecessor's bar to the successor's,
// routed by the link type, with an open arrow head at the successor. Works in the chart view's coordinates.
class QXGanttTaskRelationCell : public QXLayoutCell {
public:
    // Accessibility (QXGanttTaskRelationCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override;
    std::optional<std::string> accessibilityCellTitle() override;
    platform::View* accessibilityDocumentView() const override;
    QXGanttTaskRelationCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> link,
                            QXGanttView* view);
    void invalidate() override;

    void constructCell() { constructCell(false); }
    void constructCell(bool force);
    // The routed polyline with its arrow head: link type 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish,
    // 3 start-to-start.
    static platform::BezierPath constructPathForRect1Rect2LinkType(const platform::Rect& predecessor,
                                                                   const platform::Rect& successor, int32_t linkType);
    // The points of the polyline before the arrow head.
    static std::vector<platform::Point> routeForRect1Rect2LinkType(const platform::Rect& predecessor,
                                                                   const platform::Rect& successor, int32_t linkType);
    void drawWithFrameInView(const platform::Rect& frame, platform::View* view);
    // Whether the point (view coordinates) lies on the line, within its width plus 3.
    bool hitTest(platform::Point point) override;
    platform::Rect pathBounds() const;
    const std::optional<platform::BezierPath>& path() const { return m_pathCached; }

    const std::optional<platform::Color>& relationColor() const { return m_relationColor; }
    void setRelationColor(const std::optional<platform::Color>& color) { m_relationColor = color; }
    QXGanttView* ganttView() const { return m_ganttView; }
    QXTaskNode* successorTask() const;
    QXTaskNode* predecessorTask() const;

private:
    std::optional<platform::Color> m_relationColor;
    bool m_constructed = false;
    std::optional<platform::BezierPath> m_pathCached;
    QXGanttView* m_ganttView;
};
