// The chart as assistive applications see it: a layout area whose children are its bars and links.
#include "gantt/QXGanttView.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Window.h"
#include "project/QXTaskNode.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

const char* const LayoutPointForScreenPoint = "AXLayoutPointForScreenPoint";
const char* const LayoutSizeForScreenSize = "AXLayoutSizeForScreenSize";
const char* const ScreenPointForLayoutPoint = "AXScreenPointForLayoutPoint";
const char* const ScreenSizeForLayoutSize = "AXScreenSizeForLayoutSize";

bool isActiveBar(QXGanttTaskBarCell* cell) {
    return cell && cell->task() && !cell->task()->hidden();
}

bool isActiveLink(QXGanttTaskRelationCell* cell) {
    return cell && cell->successorTask() && cell->predecessorTask() && !cell->successorTask()->hidden() &&
           !cell->predecessorTask()->hidden();
}

} // namespace

std::string QXGanttView::accessibilityLabel() const {
    return platform::localizedString("Gantt View");
}

std::vector<QXLayoutCell*> QXGanttView::accessibilityTopLevelCells() {
    std::vector<QXLayoutCell*> cells;
    if (!m_taskCells)
        return cells;
    for (const auto& cell : *m_taskCells)
        if (isActiveBar(cell.get()))
            cells.push_back(cell.get());
    if (m_relationCells)
        for (const auto& cell : *m_relationCells)
            if (isActiveLink(cell.get()))
                cells.push_back(cell.get());
    return cells;
}

int64_t QXGanttView::accessibilityIndexOfChild(const QXLayoutCell* child) {
    auto children = accessibilityChildren();
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? NotFound : int64_t(found - children.begin());
}

std::vector<std::shared_ptr<QXNode>> QXGanttView::accessibilitySelectedChildren() {
    if (!m_context || !m_context->selection())
        return {};
    return m_context->selection()->nodes();
}

const std::vector<std::string>& QXGanttView::accessibilityAttributeNames() {
    static const std::vector<std::string> names{"AXRole",
                                                "AXEnabled",
                                                "AXVerticalUnits",
                                                "AXHorizontalUnits",
                                                "AXVerticalUnitDescription",
                                                "AXHorizontalUnitDescription",
                                                "AXChildren",
                                                "AXWindow",
                                                "AXTopLevelUIElement"};
    return names;
}

const std::vector<std::string>& QXGanttView::accessibilityParameterizedAttributeNames() {
    static const std::vector<std::string> names{LayoutPointForScreenPoint, LayoutSizeForScreenSize,
                                                ScreenPointForLayoutPoint, ScreenSizeForLayoutSize};
    return names;
}

std::optional<platform::PropertyValue> QXGanttView::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == "AXRole")
        return platform::PropertyValue(accessibilityRole());
    if (attribute == "AXEnabled")
        return platform::PropertyValue(true);
    if (attribute == "AXVerticalUnits" || attribute == "AXHorizontalUnits")
        return platform::PropertyValue(std::string("AXPointsUnit"));
    if (attribute == "AXVerticalUnitDescription" || attribute == "AXHorizontalUnitDescription")
        return platform::PropertyValue(platform::localizedString("points", "Accessibility"));
    if (attribute == "AXChildren")
        return platform::PropertyValue(int64_t(accessibilityChildren().size()));
    if ((attribute == "AXWindow" || attribute == "AXTopLevelUIElement") && window())
        return platform::PropertyValue(window()->title());
    return std::nullopt;
}

std::optional<Point> QXGanttView::accessibilityPointForParameter(const std::string& attribute, Point point) {
    platform::Window* win = window();
    if (attribute == LayoutPointForScreenPoint)
        return convertPointFromView(win ? win->convertPointFromScreen(point) : Point{}, nullptr);
    if (attribute == ScreenPointForLayoutPoint) {
        const Point inWindow = convertPointToView(point, nullptr);
        return win ? win->convertPointToScreen(inWindow) : Point{};
    }
    return std::nullopt;
}

std::optional<platform::Size> QXGanttView::accessibilitySizeForParameter(const std::string& attribute,
                                                                         platform::Size size) {
    if (attribute == LayoutSizeForScreenSize)
        return convertSizeFromView(size, nullptr);
    if (attribute == ScreenSizeForLayoutSize)
        return convertSizeToView(size, nullptr);
    return std::nullopt;
}

QXLayoutCell* QXGanttView::accessibilityHitTest(Point screenPoint) {
    platform::Window* win = window();
    const Point p = convertPointFromView(win ? win->convertPointFromScreen(screenPoint) : Point{}, nullptr);
    const int64_t row = rowAtPoint(p);
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    auto* cell = cellAtRow(row);
    if (!isActiveBar(cell) || !convertBoundsForRow(cell->taskFrame(), row).contains(p))
        return nullptr;
    return cell;
}
