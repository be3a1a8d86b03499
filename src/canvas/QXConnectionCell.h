#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"

#include <array>
#include <optional>

class QXConnectionNode;
class QXTextCell;
class QXStyleNode;

// One connection of the document in the connections layer, in canvas coordinates (its frame is its bounds).
// Between two branches: a cubic curve with optional arrow heads at both ends; from a floating picture or
// comment: a straight line to the target branch, the floating kept at a fixed offset from it.
class QXConnectionCell : public QXLayoutCell {
public:
    // Accessibility (QXLayoutCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override { return false; }
    std::optional<std::string> accessibilityCellTitle() override;
    using QXLayoutCell::QXLayoutCell;

    void invalidate() override;
    void invalidateLayout() override;
    void layout() override;
    bool isVisible() override { return m_sourceCell && m_targetCell; }
    void display() override;
    void draw() override;
    bool hitTest(platform::Point point) override;
    // Branch connections highlight under the pointer and select on a press (Shift toggles, Control, Option or
    // Command clears the selection); floating connections take no mouse.
    bool acceptsMouseMoves(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    bool trackMouse(const platform::Event& event) override;

    // Drops the cached paths.
    void purge();
    QXLayoutCell* sourceCell() const;
    QXLayoutCell* targetCell() const;
    std::shared_ptr<QXStyleNode> documentStyle() const;
    QXConnectionNode* connectionNode() const;
    bool isBranchConnection() const;
    // Canvas points: the source centre, its control point, the target's control point, the target centre.
    bool getPoints(std::array<platform::Point, 4>& points) const;

    // The curve for hit testing, the same with its dash for drawing, and the arrow heads (empty when none).
    const platform::BezierPath& connectionPath();
    // The curve with the label's frame added, for the selection outline.
    platform::BezierPath outlinePath();
    const platform::BezierPath& linePath();
    const platform::BezierPath& startPath();
    const platform::BezierPath& endPath();
    // The label, made on first request.
    QXTextCell* titleCell();

    // Where a connection leaves the rectangle grown by 4 towards `offset`, and its control point.
    static std::pair<platform::Point, platform::Point> defpoints(const platform::Rect& rect, platform::Point offset);
    // An arrow head of a type (1 closed, 2 open, 3 short and wide, 4 dot, 5 notched) at the start or end of
    // a path drawn `width` wide; empty for other types.
    static platform::BezierPath arrowHead(const platform::BezierPath& path, int32_t type, bool atStart, float width);

private:
    // Whether an event's location lies on the path (within its width and 2 more) or on the label.
    bool isEventOnConnection(const platform::Event& event, const platform::BezierPath& path);
    void resetConnectionCells();
    platform::BezierPath curve(bool dashed);

    std::shared_ptr<QXTextCell> m_titleCell;
    std::optional<platform::BezierPath> m_connectionPath;
    std::optional<platform::BezierPath> m_linePath;
    std::optional<platform::BezierPath> m_startPath;
    std::optional<platform::BezierPath> m_endPath;
    QXLayoutCell* m_sourceCell = nullptr;
    QXLayoutCell* m_targetCell = nullptr;
};
