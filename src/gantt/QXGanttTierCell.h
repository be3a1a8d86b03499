#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextAttributes.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>
#include <string>
#include <unordered_map>

class QXGanttCellDataSource;
namespace platform {
class View;
}

// One row of the Gantt header: a strip of unit cells (one per week, day, ...) filled for working or
// non-working time and labelled by the tier's format. Positions come from its data source, the tier holder.
class QXGanttTierCell : public QXLayoutCell {
public:
    QXGanttTierCell(QXLayoutContext* context, QXLayoutCell* parent);
    void invalidate() override;

    const platform::Color& textColorWork() const { return m_textColorWork; }
    void setTextColorWork(const platform::Color& color);
    const platform::Color& textColorNoWork() const { return m_textColorNoWork; }
    void setTextColorNoWork(const platform::Color& color);
    const platform::Color& backgroundColorWork1() const { return m_bgColorWork1; }
    void setBackgroundColorWork1(const platform::Color& color) { m_bgColorWork1 = color; }
    const platform::Color& backgroundColorWork2() const { return m_bgColorWork2; }
    void setBackgroundColorWork2(const platform::Color& color) { m_bgColorWork2 = color; }
    const platform::Color& backgroundColorNoWork1() const { return m_bgColorNoWork1; }
    void setBackgroundColorNoWork1(const platform::Color& color) { m_bgColorNoWork1 = color; }
    const platform::Color& backgroundColorNoWork2() const { return m_bgColorNoWork2; }
    void setBackgroundColorNoWork2(const platform::Color& color) { m_bgColorNoWork2 = color; }
    const platform::Color& gridColor() const { return m_gridColor; }
    void setGridColor(const platform::Color& color) { m_gridColor = color; }
    const std::string& unitTimeSpan() const { return m_unitTimeSpan; }
    void setUnitTimeSpan(const std::string& span) { m_unitTimeSpan = span; }
    const std::string& formatString() const { return m_formatString; }
    void setFormatString(const std::string& format) { m_formatString = format; }
    const std::string& uid() const { return m_uid; }
    void setUid(const std::string& uid) { m_uid = uid; }
    // 0 left, 2 centred.
    uint64_t alignment() const { return m_alignment; }
    void setAlignment(uint64_t alignment);
    QXGanttCellDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(QXGanttCellDataSource* source) { m_dataSource = source; }
    const std::optional<HSDateTime>& minTime() const { return m_minTime; }
    void setMinTime(const std::optional<HSDateTime>& time) { m_minTime = time; }
    const std::optional<HSDateTime>& maxTime() const { return m_maxTime; }
    // Ignores a time equal to the current one and one outside the task date range.
    void setMaxTime(const std::optional<HSDateTime>& time);
    const std::optional<HSDateTime>& startTime() const { return m_startTime; }
    void setStartTime(const std::optional<HSDateTime>& time) { m_startTime = time; }
    double baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(double size);
    // 11 points below a base size of 18, else 13.
    double tierFontSize() const { return m_baseFontSize < 18 ? 11 : 13; }
    const platform::TextAttributes& workTextAttributes();
    const platform::TextAttributes& noWorkTextAttributes();

    // Draws the unit cells that meet the area being drawn (all of the frame when printing).
    void drawWithFrameInView(const platform::Rect& frame, platform::View* view);
    void drawTierCellWithFrame(const platform::Rect& rect, const std::string& label, bool workingTime);
    // The rectangle a unit cell's label is drawn in: cut at x = 0, inset by 1 on either side.
    static platform::Rect labelRectForCell(const platform::Rect& rect);
    std::optional<std::string> cachedValueFormat(const std::string& format, const HSDateTime& time) const;
    void setCachedValue(const std::string& value, const std::string& format, const HSDateTime& time);
    void clearCache() { m_cache.clear(); }

    // The strip-image path: the tier cut into strips 256 points wide, each rendered once into an image and drawn
    // from it afterwards. The chart draws directly; this path is kept for views that redraw unchanged tiers often.
    static constexpr double StripWidth = 256;
    void drawWithFrame2InView(const platform::Rect& frame, platform::View* view);
    // Prepares, once, ceil(width / 256) empty slots.
    void makeCacheForWidth(double width);
    // The first and last strip of the range that starts at `start` and is `length` long.
    std::pair<int64_t, int64_t> cachedIndexesForRange(double start, double length) const;
    // None beyond the slots; setting beyond them is ignored.
    std::optional<platform::Image> cacheObjectAtIndex(int64_t index) const;
    void setCacheObjectForIndex(const platform::Image& image, int64_t index);

private:
    // The unit cells of the frame from x = `from` to x = `to` (the whole frame when printing).
    void drawUnits(const platform::Rect& frame, double from, double to, bool printing);

    platform::Color m_textColorWork = platform::Color::blackColor();
    platform::Color m_textColorNoWork = platform::Color::blackColor();
    platform::Color m_bgColorWork1 = platform::Color::whiteColor();
    platform::Color m_bgColorWork2 = platform::Color::whiteColor();
    platform::Color m_bgColorNoWork1 = platform::Color::gray(2.0 / 3.0);
    platform::Color m_bgColorNoWork2 = platform::Color::gray(2.0 / 3.0);
    platform::Color m_gridColor = platform::Color::gray(0.5);
    std::string m_unitTimeSpan = "1D";
    std::string m_formatString;
    std::string m_uid;
    uint64_t m_alignment = 2;
    QXGanttCellDataSource* m_dataSource = nullptr;
    std::optional<HSDateTime> m_minTime;
    std::optional<HSDateTime> m_maxTime;
    std::optional<HSDateTime> m_startTime;
    std::optional<platform::TextAttributes> m_workTextAttributes;
    std::optional<platform::TextAttributes> m_noWorkTextAttributes;
    double m_baseFontSize = 11;
    std::map<std::string, std::unordered_map<int64_t, std::string>> m_cache;
    std::optional<std::vector<std::optional<platform::Image>>> m_cachedImages;
};
