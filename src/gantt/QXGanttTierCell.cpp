/*
 * Draws one header row by walking the time axis: drawUnits turns the left edge into a time, floors
 * it to a unit start and steps on until the right edge is passed. The data source supplies
 * positions and working-time answers, so nothing is drawn without one. The direct path and the
 * strip-image path both end in drawUnits. Text attributes are built on first use and dropped by
 * the setters they depend on; label texts are cached by format and unit start.
 */
#include "gantt/QXGanttTierCell.h"

#include "gantt/QXGanttCellDataSource.h"
#include "gantt/QXGanttText.h"
#include "gantt/QXGanttView.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "project/QXTaskHelper.h"

#include <cmath>

using platform::Rect;

QXGanttTierCell::QXGanttTierCell(QXLayoutContext* context, QXLayoutCell* parent)
    : QXLayoutCell(context, parent, nullptr) {}

void QXGanttTierCell::invalidate() {
    // The data source is a plain pointer that this cell does not own; with it cleared, later draw
    // calls return early instead of reaching a holder that may be gone.
    m_dataSource = nullptr;
    QXLayoutCell::invalidate();
}

void QXGanttTierCell::setTextColorWork(const platform::Color& color) {
    m_textColorWork = color;
    m_workTextAttributes.reset();
}

void QXGanttTierCell::setTextColorNoWork(const platform::Color& color) {
    m_textColorNoWork = color;
    m_noWorkTextAttributes.reset();
}

void QXGanttTierCell::setAlignment(uint64_t alignment) {
    m_alignment = alignment;
    m_workTextAttributes.reset();
    m_noWorkTextAttributes.reset();
}

void QXGanttTierCell::setMaxTime(const std::optional<HSDateTime>& time) {
    if (!time || (m_maxTime && time->isEqual(*m_maxTime)) || !HSDateTime::isValidTaskDate(*time))
        return;
    m_maxTime = time;
}

void QXGanttTierCell::setBaseFontSize(double size) {
    if (size == m_baseFontSize)
        return;
    m_baseFontSize = size;
    m_workTextAttributes.reset();
    m_noWorkTextAttributes.reset();
}

namespace {
platform::TextAlignment textAlignment(uint64_t alignment) {
    return alignment == 2   ? platform::TextAlignment::Center
           : alignment == 1 ? platform::TextAlignment::Right
                            : platform::TextAlignment::Left;
}
} // namespace

const platform::TextAttributes& QXGanttTierCell::workTextAttributes() {
    if (!m_workTextAttributes)
        m_workTextAttributes = QXGanttLabelAttributes(tierFontSize(), m_textColorWork, textAlignment(m_alignment));
    return *m_workTextAttributes;
}

const platform::TextAttributes& QXGanttTierCell::noWorkTextAttributes() {
    if (!m_noWorkTextAttributes)
        m_noWorkTextAttributes = QXGanttLabelAttributes(tierFontSize(), m_textColorNoWork, textAlignment(m_alignment));
    return *m_noWorkTextAttributes;
}

std::optional<std::string> QXGanttTierCell::cachedValueFormat(const std::string& format, const HSDateTime& time) const {
    auto byFormat = m_cache.find(format);
    if (byFormat == m_cache.end())
        return std::nullopt;
    auto value = byFormat->second.find(time.baseSeconds());
    if (value == byFormat->second.end())
        return std::nullopt;
    return value->second;
}

void QXGanttTierCell::setCachedValue(const std::string& value, const std::string& format, const HSDateTime& time) {
    m_cache[format][time.baseSeconds()] = value;
}

Rect QXGanttTierCell::labelRectForCell(const Rect& rect) {
    Rect text = rect;
    // A cell that starts left of the axis keeps only its part from 0 on, so its label stays in
    // sight: x = -30 with width 100 becomes x = 0 with width 70, then 1 and 68 after the inset.
    if (text.origin.x < 0) {
        text.size.width = rect.origin.x + rect.size.width;
        text.origin.x = 0;
    }
    return text.insetBy(1, 0);
}

void QXGanttTierCell::drawTierCellWithFrame(const Rect& rect, const std::string& label, bool workingTime) {
    // Fill, label and outline are painted in this order so that the grid line stays on top. The
    // half-point shift centres a one-point line on a row or column of pixels at scale 1.
    auto outline =
        platform::BezierPath::withRect({rect.origin.x + 0.5, rect.origin.y - 0.5, rect.size.width, rect.size.height});
    (workingTime ? m_bgColorWork1 : m_bgColorNoWork1).setFill();
    outline.fill();
    QXGanttDrawLabel(label, workingTime ? workTextAttributes() : noWorkTextAttributes(), labelRectForCell(rect));
    m_gridColor.setStroke();
    outline.stroke();
}

void QXGanttTierCell::drawWithFrameInView(const Rect& frame, platform::View* view) {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !m_dataSource)
        return;
    auto* gantt = dynamic_cast<QXGanttView*>(view);
    const bool printing = gantt && gantt->neededForPrinting();
    const Rect range = printing ? frame : graphics->clipBoundingBox().intersection(frame);
    platform::Graphics::StateGuard guard;
    if (!m_minTime || !m_maxTime || !m_startTime || !HSDateTime::isValidTaskDate(*m_minTime) ||
        !HSDateTime::isValidTaskDate(*m_maxTime) || !HSDateTime::isValidTaskDate(*m_startTime) || range.isEmpty())
        return;
    drawUnits(frame, range.minX(), range.maxX(), printing);
}

void QXGanttTierCell::drawUnits(const Rect& frame, double from, double to, bool printing) {
    auto left = m_dataSource->timeForX(from);
    if (!left)
        return;
    // Flooring moves the start back to a unit boundary, so the first cell may begin left of the
    // range.
    HSDateTime t = QXTaskHelper::floorSpan(*left, m_unitTimeSpan);
    while (true) {
        // Both edges are rounded the same way, so one cell's right edge equals the next one's left
        // edge and no gap opens.
        const double x1 = std::nearbyint(m_dataSource->positionForTime(t));
        auto next = QXTaskHelper::addTimeSpan(t, m_unitTimeSpan);
        if (!next)
            return;
        const double x2 = std::nearbyint(m_dataSource->positionForTime(*next));
        if (printing ? frame.maxX() <= x1 : to <= x1)
            return;
        // A unit that ends at or before the left edge is stepped over without formatting a label
        // or asking for working time.
        if (printing || x2 > from) {
            auto label = cachedValueFormat(m_formatString, t);
            if (!label) {
                label = QXTaskHelper::formatTimeTimeMinTimeMaxFormat(t, *m_minTime, *m_maxTime, m_formatString);
                setCachedValue(*label, m_formatString, t);
            }
            const bool working =
                m_dataSource->hasWorkingTimeSpan(t, HSTimeSpanTask::timeSpanTaskWithDate1Date2(t, *next));
            // The extra point makes neighbours overlap: units at 0, 20 and 40 give outlines from
            // 0.5 to 21.5 and from 20.5 to 41.5, and the later cell paints over the earlier one's
            // right edge.
            drawTierCellWithFrame({x1, frame.origin.y, x2 - x1 + 1, frame.size.height}, *label, working);
        }
        t = *next;
    }
}

void QXGanttTierCell::makeCacheForWidth(double width) {
    // A width of 600 gives 3 slots, zero or a negative width none.
    if (!m_cachedImages)
        m_cachedImages.emplace(size_t(std::max(0.0, std::ceil(width / StripWidth))));
}

std::pair<int64_t, int64_t> QXGanttTierCell::cachedIndexesForRange(double start, double length) const {
    PLATFORM_PARAMETER_ASSERT(m_cachedImages);
    // A range from 300 to 700 gives strips 1 and 2. An end exactly on a boundary, such as 512,
    // also names the strip that starts there, of which nothing is then shown.
    return {int64_t(std::floor(start / StripWidth)), int64_t(std::floor((start + length) / StripWidth))};
}

std::optional<platform::Image> QXGanttTierCell::cacheObjectAtIndex(int64_t index) const {
    PLATFORM_PARAMETER_ASSERT(m_cachedImages);
    if (index < 0 || size_t(index) >= m_cachedImages->size())
        return std::nullopt;
    return (*m_cachedImages)[size_t(index)];
}

void QXGanttTierCell::setCacheObjectForIndex(const platform::Image& image, int64_t index) {
    PLATFORM_PARAMETER_ASSERT(m_cachedImages);
    if (index >= 0 && size_t(index) < m_cachedImages->size())
        (*m_cachedImages)[size_t(index)] = image;
}

void QXGanttTierCell::drawWithFrame2InView(const Rect& frame, platform::View* view) {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !m_dataSource || !view || !m_minTime || !m_maxTime || !m_startTime ||
        !HSDateTime::isValidTaskDate(*m_minTime) || !HSDateTime::isValidTaskDate(*m_maxTime) ||
        !HSDateTime::isValidTaskDate(*m_startTime))
        return;
    makeCacheForWidth(frame.width());
    const Rect range = frame.intersection(view->visibleRect().insetBy(-StripWidth / 2, 0));
    if (range.isEmpty())
        return;
    const auto [first, last] = cachedIndexesForRange(range.minX(), range.width());
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) {
        const Rect strip{double(i) * StripWidth, frame.minY(), StripWidth, frame.height()};
        auto image = cacheObjectAtIndex(i);
        if (!image) {
            // Rendered with the orientation it is drawn in, so that labels sit where the direct path puts them.
            image = platform::Image::withSize({StripWidth, frame.height()}, graphics->isFlipped(), [&](const Rect&) {
                platform::Graphics::StateGuard guard;
                platform::AffineTransform shift;
                // Moves the strip's corner to the image's origin: for strip 2, which starts at
                // 512, a cell at x = 530 lands at 18. drawUnits still works in tier coordinates,
                // so a cell across a strip boundary is drawn into both images and its halves meet.
                shift.translate(-strip.minX(), -frame.minY());
                platform::Graphics::current()->concat(shift);
                drawUnits(frame, strip.minX(), strip.maxX(), false);
            });
            setCacheObjectForIndex(*image, i);
        }
        const Rect shown = strip.intersection(range);
        if (shown.isEmpty())
            continue;
        // The source rectangle is the shown part in the strip's own coordinates: showing 300 to
        // 512 of strip 1 reads from x = 44, 212 wide.
        const Rect from{shown.minX() - strip.minX(), shown.minY() - strip.minY(), shown.width(), shown.height()};
        image->drawInRect(shown, from, platform::CompositingOperation::SourceOver, 1, true);
    }
}
