#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QXBranchNode;
class QXTimelineBarCell;
class QXTimelineBranchCell;
class QXTimelineRulerCell;

// The branch layer's single cell in the timeline layout: every dated branch as a box above a horizontal time
// axis at the x of its begin date, a duration bar below the axis for each branch with an end date, a ruler
// per piece of the axis, and the mapping between base seconds and x that rulers and bars share. The axis is
// the line y = 0 of the cell's local space; the ruler band lies from y = -32 to 0.
class QXTimelineCell : public QXLayoutCell {
public:
    // One piece of the time axis; long empty stretches of time between pieces are cut out.
    struct Interval {
        int64_t startSeconds = 0;
        int64_t endSeconds = 0;
        float leadIn = 100;
        float leadOut = 200;
        double originX = 0;
        float beginX = 0;
        float endX = 0;
        int64_t beginSeconds = 0;
        int64_t endLimitSeconds = 0;
    };

    QXTimelineCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node);
    ~QXTimelineCell() override;

    // The requested axis length in pixels, kept in the document style of the layout.
    int32_t timelineLength() const;
    void setTimelineLength(int32_t length);
    float timelineLengthMin();
    float timelineLengthMax();

    const std::vector<std::shared_ptr<QXTimelineRulerCell>>& rulerCells() const { return m_rulers; }
    const std::vector<std::shared_ptr<QXTimelineBranchCell>>& branchGroupCells() const { return m_branches; }
    // Empty while duration bars are switched off.
    const std::vector<std::shared_ptr<QXTimelineBarCell>>& bandsCells() const { return m_bars; }
    QXTimelineBranchCell* rootBranchCell() const { return m_rootBranchCell.get(); }
    const std::vector<HSDateTime>& dates() const { return m_dates; }
    const std::vector<Interval>& intervals() const { return m_intervals; }
    int64_t stepSeconds() const { return m_stepSeconds; }
    double secondsPerPixel() const { return m_secondsPerPixel; }

    float originAtBaseSeconds(int64_t seconds) const;
    int64_t baseSecondsAtOrigin(float x) const;
    int64_t startSecondsAtInterval(int64_t seconds) const;

    // The grey of the bar of the cell's node (1.0, 0.85 and 0.7 by bar index in turn); none without a bar.
    std::optional<platform::Color> shadingColorForCell(const QXLayoutCell* cell) const;

    void reloadBranches();

    void invalidate() override;
    void invalidateLayout() override;
    void invalidateLayoutForCell(QXLayoutCell* cell) override;
    void layout() override;
    void draw() override;

    // The break glyph drawn where the axis is cut.
    static platform::BezierPath timebreakPath();

private:
    void reloadBranch(const std::shared_ptr<QXBranchNode>& branch, bool recursive);
    void bracketDates();
    void layoutTimeline();
    void initIntervals();
    void setupScale();
    void positionBranches();
    void buildIntervals();
    void positionRules();
    const Interval& intervalAtSeconds(int64_t seconds) const;
    const Interval& intervalAtX(float x) const;
    void drawBackground();
    void drawGrid();
    void drawTimelineBreaks();
    void drawArrows();
    void drawCellArrow(QXTimelineBranchCell* cell, bool selected);
    void drawBarArrow(QXTimelineBarCell* bar, bool selected);
    platform::Color pageColor() const;
    bool isActive() const;

    std::vector<std::shared_ptr<QXTimelineBranchCell>> m_branchesCache;
    std::vector<std::shared_ptr<QXTimelineBarCell>> m_barsCache;
    std::vector<std::shared_ptr<QXTimelineBranchCell>> m_branches;
    std::vector<std::shared_ptr<QXTimelineBarCell>> m_bars;
    bool m_showBars = false;
    std::vector<std::shared_ptr<QXTimelineRulerCell>> m_rulers;
    bool m_needsReload = true;
    bool m_reloaded = false;
    std::vector<HSDateTime> m_dates;
    std::vector<Interval> m_intervals;
    double m_secondsPerPixel = 0;
    int64_t m_stepSeconds = 86400;
    float m_maxTimelineLength = 1000;
    float m_minTimelineLength = 200;
    std::shared_ptr<QXTimelineBranchCell> m_rootBranchCell;
};
