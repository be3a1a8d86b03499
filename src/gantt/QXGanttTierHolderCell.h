#pragma once

#include "canvas/QXLayoutCell.h"
#include "gantt/QXGanttCellDataSource.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QXGanttTierCell;
class QXGanttTimeHolder;
namespace platform {
class View;
}

// Posted (object: the tier holder) when the scale was recomputed and saved.
inline constexpr const char* QXTimeHolderScaleDidChangeNotifincation = "QXTimeHolderScaleDidChange";

// The time axis of one Gantt view: owns the time holder and the two header tiers, turns the chosen top and
// bottom labels into points per second and answers every time-to-position question of the chart.
class QXGanttTierHolderCell : public QXLayoutCell, public QXGanttCellDataSource {
public:
    explicit QXGanttTierHolderCell(QXLayoutContext* context);
    ~QXGanttTierHolderCell() override;
    void invalidate() override;
    void setDefaults();

    // Made on first use from "GanttTime.plist"; when that cannot be read, the built-in scale, with the reason
    // kept in loadError() and logged.
    QXGanttTimeHolder* timeHolder() override;
    const std::optional<platform::Error>& loadError() const { return m_loadError; }

    platform::Size cellSizeForBounds(const platform::Rect& rect) const;
    void destroyTiers();
    void updateTiers();
    void setOffsetByY(double offset) { m_yOffset = offset; }
    int64_t offsetByY() const { return int64_t(m_yOffset); }
    double pixelsPerUnit() const { return m_pixelsPerUnit; }
    void setPixelsPerUnit(double value) { m_pixelsPerUnit = value; }
    const std::string& baseUnit() const { return m_baseUnit; }
    void setBaseUnit(const std::string& unit) { m_baseUnit = unit; }
    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    void addTier(const std::string& uid);
    void setTierWidth(int64_t width);
    int64_t tierWidth() const { return int64_t(m_tierWidth); }
    void setTierHeight(double height);
    double tierHeight() const { return m_tierHeight; }
    QXGanttTierCell* tierAtIndex(size_t index) const;
    size_t tierCount() const { return m_tierList.size(); }
    int64_t totalHeight() const { return int64_t(double(m_tierList.size()) * m_tierHeight); }
    // Draws the tiers in the frame, top tier on top, and the line under them in the grid colour.
    void drawWithFrameInView(const platform::Rect& frame, platform::View* view);
    bool editTierFormats() const { return false; }
    // The width of one bottom-tier cell at the start time.
    int64_t minTimeSpanWidth() const;
    double pixelsForSpanTime(const std::string& span, const HSDateTime& time) const;
    double timeIntervalForPixels(double width) const;
    void updateFromTimeHolderAndSave(bool save);
    void updateFromTimeHolder() { updateFromTimeHolderAndSave(true); }
    // Forgets the working-time answers (after a calendar change).
    void clearCache() { m_cache.clear(); }

    const platform::Color& gridColor() const { return m_gridColor; }
    void setGridColor(const platform::Color& color) { m_gridColor = color; }
    const std::optional<HSDateTime>& startTime() const { return m_startTime; }
    void setStartTime(const std::optional<HSDateTime>& time) { m_startTime = time; }
    const std::optional<HSDateTime>& minTime() const { return m_minTime; }
    void setMinTime(const std::optional<HSDateTime>& time) { m_minTime = time; }
    const std::optional<HSDateTime>& maxTime() const { return m_maxTime; }
    void setMaxTime(const std::optional<HSDateTime>& time) { m_maxTime = time; }

    // QXGanttCellDataSource.
    std::string timeSpan() const override;
    QXDocumentNode* documentNode() const override;
    bool hasWorkingTimeSpan(const HSDateTime& time, const HSTimeSpanTask& span) override;
    double positionForTime(const HSDateTime& time) const override;
    double positionForTimeReferenceTime(const HSDateTime& time,
                                        const std::optional<HSDateTime>& reference) const override;
    std::optional<HSDateTime> timeForX(double x) const override;

private:
    std::vector<std::shared_ptr<QXGanttTierCell>> m_tierList;
    double m_pixelsPerUnit = 1.0;
    std::string m_baseUnit = "D";
    double m_pixelsPerSecond = 1.0;
    double m_tierWidth = 1.0;
    double m_tierHeight = 12.0;
    double m_yOffset = 0;
    platform::Color m_gridColor = platform::Color::gray(2.0 / 3.0);
    std::optional<HSDateTime> m_startTime;
    std::optional<HSDateTime> m_minTime;
    std::optional<HSDateTime> m_maxTime;
    std::unique_ptr<QXGanttTimeHolder> m_timeHolder;
    // Set while the time holder loads: its change notifications reach observers that ask for it again.
    bool m_loadingTimeHolder = false;
    std::optional<platform::Error> m_loadError;
    std::unordered_map<int64_t, std::unordered_map<int64_t, bool>> m_cache;
};
