#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>
#include <string>

class QXGanttCellDataSource;
class QXTaskNode;
namespace platform {
class View;
}

// One task of the Gantt chart in its row: a standard bar, a summary bracket chosen by its border type, or a
// milestone diamond, with the completion strip, the name and resource labels, the critical frame and the
// deadline mark. Geometry is in the row's space: origin at the row's top-left corner, y down, x the time axis.
class QXGanttTaskBarCell : public QXLayoutCell {
public:
    // Accessibility (QXGanttTaskBarCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override;
    std::optional<std::string> accessibilityCellTitle() override;
    std::string accessibilityRoleTitle() override;
    platform::View* accessibilityDocumentView() const override;
    platform::Rect accessibilityScreenFrame() override;
    QXGanttTaskBarCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> branch);
    void invalidate() override;
    void setupDefaults();

    void constructCell() { constructCell(false); }
    void constructCell(bool force);
    bool isConstructed() const { return m_constructed; }
    // The size of the labels, relation squares and the given bounds together.
    platform::Size cellSizeForBounds(const platform::Rect& bounds);
    platform::Rect drawingRectForBounds(const platform::Rect& bounds);
    QXTaskNode* task() const;

    platform::Rect taskFrame();
    platform::Rect percentFrame();
    platform::Rect deadlineFrame();
    platform::Rect criticalFrame();
    platform::Rect taskNameFrame();
    platform::Rect resourcesFrame();
    platform::Rect completeFrame();
    double pixelsForPercent(double percent);
    platform::Rect completeDragFrame();
    platform::Rect durationDragFrame();
    // The outline and fill paths of the bar, without the pixel offset.
    platform::BezierPath borderPath();
    platform::BezierPath fillPath();

    enum class Kind { Standard, Summary, Milestone };
    // The outline of a bar and, for milestones and summary types 5 and 9, a fill path of its own (which takes the
    // pixel offset only for milestones).
    struct Shape {
        platform::BezierPath border;
        std::optional<platform::BezierPath> fill;
    };
    static Shape shapeForBar(const platform::Rect& bar, Kind kind, int64_t borderType, double cornerWidth,
                             double cornerHeight);

    void drawWithFrameInView(const platform::Rect& frame, platform::View* view);
    bool hitTest(platform::Point point) override;
    // A press in the cell's row: Shift toggles the branch in the selection; a click selects it alone; a drag or a
    // hold of half a second selects it and starts the Gantt drag tool.
    bool trackMouse(const platform::Event& event) override;

    // Appearance.
    int32_t taskType() const { return m_taskType; }
    double barHeight() const { return m_barHeight; }
    void setBarHeight(double value) { m_barHeight = value; }
    double completionHeight() const { return m_completionHeight; }
    void setCompletionHeight(double value) { m_completionHeight = value; }
    double completionYPos() const { return m_completionYPos; }
    void setCompletionYPos(double value) { m_completionYPos = value; }
    const std::optional<platform::Color>& completionColor() const { return m_completionColor; }
    void setCompletionColor(const std::optional<platform::Color>& color) { m_completionColor = color; }
    const std::optional<platform::Color>& resourceColor() const { return m_resourceColor; }
    void setResourceColor(const std::optional<platform::Color>& color) { m_resourceColor = color; }
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(const std::optional<platform::Color>& color) { m_textColor = color; }
    const std::optional<platform::Color>& fillColor1() const { return m_fillColor1; }
    void setFillColor1(const std::optional<platform::Color>& color) { m_fillColor1 = color; }
    const std::optional<platform::Color>& fillColor2() const { return m_fillColor2; }
    void setFillColor2(const std::optional<platform::Color>& color) { m_fillColor2 = color; }
    int32_t filltype() const { return m_filltype; }
    void setFilltype(int32_t value) { m_filltype = value; }
    int32_t fillMode() const { return m_fillMode; }
    void setFillMode(int32_t value) { m_fillMode = value; }
    int64_t dashType() const { return m_dashType; }
    void setDashType(int64_t value) { m_dashType = value; }
    double baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(double size);
    const std::optional<platform::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<platform::Color>& color) { m_borderColor = color; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double value) { m_borderWidth = value; }
    int64_t borderType() const { return m_borderType; }
    void setBorderType(int64_t value) { m_borderType = value; }
    double borderCornerWidth() const { return m_borderCornerWidth; }
    void setBorderCornerWidth(double value) { m_borderCornerWidth = value; }
    double borderCornerHeight() const { return m_borderCornerHeight; }
    void setBorderCornerHeight(double value) { m_borderCornerHeight = value; }
    const std::optional<platform::Color>& criticalColor() const { return m_criticalColor; }
    void setCriticalColor(const std::optional<platform::Color>& color) { m_criticalColor = color; }
    bool showPercent() const { return m_showPercent; }
    void setShowPercent(bool value) { m_showPercent = value; }
    bool showCritical() const { return m_showCritical; }
    void setShowCritical(bool value) { m_showCritical = value; }
    bool showResources() const { return m_showResources; }
    void setShowResources(bool value) { m_showResources = value; }
    bool showTaskName() const { return m_showTaskName; }
    void setShowTaskName(bool value) { m_showTaskName = value; }
    bool showDeadline() const { return m_showDeadline; }
    void setShowDeadline(bool value) { m_showDeadline = value; }
    QXGanttCellDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(QXGanttCellDataSource* source) { m_dataSource = source; }
    const std::string& titleSnapshot() const { return m_title; }
    const std::string& resourcesSnapshot() const { return m_resources; }

private:
    void buildPaths();

    int32_t m_taskType = 1;
    double m_barHeight = 8;
    double m_completionHeight = 4;
    double m_completionYPos = 2;
    std::optional<platform::Color> m_completionColor;
    std::optional<platform::Color> m_resourceColor;
    std::optional<platform::Color> m_textColor;
    std::optional<platform::Color> m_fillColor1;
    std::optional<platform::Color> m_fillColor2;
    int32_t m_filltype = -1;
    int32_t m_fillMode = 0;
    int64_t m_dashType = 0;
    double m_baseFontSize = 11;
    std::optional<platform::Color> m_borderColor;
    double m_borderWidth = 1;
    int64_t m_borderType = 1;
    double m_borderCornerWidth = 4;
    double m_borderCornerHeight = 4;
    std::optional<platform::Color> m_criticalColor;
    bool m_showPercent = true;
    bool m_showCritical = true;
    bool m_showResources = true;
    bool m_showTaskName = true;
    bool m_showDeadline = true;
    QXGanttCellDataSource* m_dataSource = nullptr;
    bool m_constructed = false;
    bool m_milestone = false;
    platform::Rect m_taskFrame;
    platform::Rect m_criticalFrame;
    platform::Rect m_relationFrameR;
    platform::Rect m_relationFrameL;
    platform::Rect m_percentFrame;
    platform::Rect m_resourcesFrame;
    platform::Rect m_taskNameFrame;
    platform::Rect m_deadlineFrame;
    std::string m_title;
    std::string m_resources;
    std::optional<platform::BezierPath> m_borderPath;
    std::optional<platform::BezierPath> m_fillPath;
    bool m_fillPathIsBorder = true;
};
