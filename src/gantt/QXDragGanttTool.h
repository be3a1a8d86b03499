#pragma once

#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"

#include <memory>
#include <optional>

class QXGanttDragItemView;
class QXGanttTaskBarCell;
class QXGanttView;
namespace platform {
class Cursor;
}

// Edits a task with the mouse in the Gantt chart: moves it, drags its finish, its completion (in steps of 5 %)
// or its deadline, or draws a link to another task, by where the press began on its bar. While the mouse is
// dragged only an overlay moves; the model changes once, on release, through its setters (one undo step).
// Escape cancels. Started by a task bar cell as "QXDragGanttTool" with the cell as edited object.
class QXDragGanttTool : public QXTool {
public:
    enum Zone { ZoneNone = 0, ZoneLink = 1, ZoneMove = 2, ZoneCompletion = 3, ZoneDuration = 4, ZoneDeadline = 5 };

    QXDragGanttTool();
    ~QXDragGanttTool() override;

    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXGanttTaskBarCell* layoutCell() const { return m_cell.get(); }
    QXGanttDragItemView* itemView();
    QXGanttDragItemView* existingItemView() const { return m_dragItemView.get(); }
    static void updateCursorForZone(int zone);
    // The cursor of a zone; none for the zones that leave the cursor alone.
    static std::optional<platform::Cursor> cursorForZone(int zone);

    bool shouldBeActivateInContext(QXLayoutContext* context) override;
    bool activateTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;

    // The zone the last drag ended in (for tests and the overlay).
    int zone() const { return m_zone; }

    // Registers the tool's maker with the tool manager (once).
    static void registerTool();

private:
    QXGanttView* ganttView() const;
    int zoneAtPoint(platform::Point point, int64_t row);
    void dragTo(platform::Point point);
    void commitAt(platform::Point point);
    int completionSteps(double dx) const;

    std::shared_ptr<QXGanttTaskBarCell> m_cell;
    std::shared_ptr<QXGanttDragItemView> m_dragItemView;
    int m_zone = ZoneNone;
    platform::Point m_start;
    int64_t m_row = -1;
    platform::Rect m_rowRect;
    double m_x0 = 0;
    int64_t m_c0 = 0;
    double m_pw = 0;
    double m_d0 = 0;
    bool m_dragged = false;
};
