/*
 * Maps time to horizontal position for the chart and draws the header tiers on that scale. The
 * time holder names a top and a bottom label; updateFromTimeHolderAndSave turns their widths and
 * spans into points per second and passes formats and spans to the tiers. updateTiers hands them
 * times, colours and font size, and while drawing they call back here for positions and working
 * time. timeHolder() has to be called first, since the scale update returns early while no holder
 * exists.
 */
#include "gantt/QXGanttTierHolderCell.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttTierCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"

#include <cmath>

using platform::Rect;

QXGanttTierHolderCell::QXGanttTierHolderCell(QXLayoutContext* context) : QXLayoutCell(context, nullptr, nullptr) {}

QXGanttTierHolderCell::~QXGanttTierHolderCell() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QXGanttTierHolderCell::invalidate() {
    // Invalidating the tiers makes them drop their pointer to this cell. timeHolder() subscribes
    // only when it creates the holder, so from here on the cell no longer follows its changes.
    destroyTiers();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    QXLayoutCell::invalidate();
}

void QXGanttTierHolderCell::setDefaults() {
    m_pixelsPerUnit = 1.0;
    m_baseUnit = std::string(1, 'D');
    m_pixelsPerSecond = 1.0;
    m_tierWidth = 1.0;
    m_tierHeight = 12.0;
    m_yOffset = 0;
    m_gridColor = platform::Color::gray(2.0 / 3.0);
}

QXGanttTimeHolder* QXGanttTierHolderCell::timeHolder() {
    // A nested call during loading gets null instead of starting a second load.
    if (m_timeHolder || m_loadingTimeHolder)
        return m_timeHolder.get();
    m_loadingTimeHolder = true;
    auto holder = std::make_unique<QXGanttTimeHolder>();
    const std::string path = platform::Bundle::main().pathForResource("GanttTime", "plist");
    platform::Error error;
    if (path.empty()) {
        error = platform::Error("QXErrorDomain", 1, {}, "The time scale definition \"GanttTime.plist\" is missing.");
        holder.reset();
    } else if (!holder->loadFromFile(path, &error)) {
        holder.reset();
    }
    // A missing file and an unreadable one end here alike: the error is kept and the built-in
    // scale takes the holder's place.
    if (!holder) {
        m_loadError = error;
        platform::log(
            platform::format("The Gantt chart uses its built-in time scale: %s", error.failureReason.c_str()));
        holder = QXGanttTimeHolder::defaultTimeHolder();
    }
    m_loadingTimeHolder = false;
    m_timeHolder = std::move(holder);
    // Subscribing after loading, and to this holder alone, keeps changes made while it loads from
    // triggering a scale update.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXGanttTimeHolderDidChangeNotification, m_timeHolder.get(),
        [this](const platform::Notification&) { updateFromTimeHolder(); });
    return m_timeHolder.get();
}

platform::Size QXGanttTierHolderCell::cellSizeForBounds(const Rect&) const {
    return {m_tierWidth, double(m_tierList.size()) * m_tierHeight};
}

void QXGanttTierHolderCell::destroyTiers() {
    // The list is emptied before the tiers are invalidated, so code run by their invalidation
    // finds no half-destroyed tiers here.
    auto tiers = std::move(m_tierList);
    m_tierList.clear();
    for (auto& tier : tiers)
        tier->invalidate();
}

void QXGanttTierHolderCell::addTier(const std::string& uid) {
    auto tier = std::make_shared<QXGanttTierCell>(context(), this);
    tier->setUid(uid);
    tier->setDataSource(this);
    // Order decides the role: the first tier added is the top one, the second the bottom one.
    m_tierList.push_back(tier);
    updateTiers();
}

void QXGanttTierHolderCell::setTierWidth(int64_t width) {
    m_tierWidth = double(width);
    updateTiers();
}

void QXGanttTierHolderCell::setTierHeight(double height) {
    m_tierHeight = height;
    updateTiers();
}

QXGanttTierCell* QXGanttTierHolderCell::tierAtIndex(size_t index) const {
    return index < m_tierList.size() ? m_tierList[index].get() : nullptr;
}

// The time setters of this cell only store their value; the tiers see it after this call. A
// missing or invalid maximum is refused by the tier, which then keeps its previous one. Without a
// style the tiers keep their colours and font size, while alignment is still set.
void QXGanttTierHolderCell::updateTiers() {
    auto* document = documentNode();
    auto style = document && context() ? context()->styleForNode(document) : nullptr;
    for (size_t i = 0; i < m_tierList.size(); ++i) {
        auto& tier = *m_tierList[i];
        tier.setStartTime(m_startTime);
        tier.setMinTime(m_minTime);
        tier.setMaxTime(m_maxTime);
        if (style) {
            const bool top = i == 0;
            auto color = [](const std::optional<platform::Color>& c, const platform::Color& fallback) {
                return c ? *c : fallback;
            };
            const auto black = platform::Color::blackColor(), white = platform::Color::whiteColor();
            const auto gray = platform::Color::gray(0.5);
            tier.setTextColorWork(color(
                top ? style->documentGanttTier1WorkTextColor() : style->documentGanttTier2WorkTextColor(), black));
            tier.setTextColorNoWork(color(
                top ? style->documentGanttTier1NoWorkTextColor() : style->documentGanttTier2NoWorkTextColor(), black));
            tier.setBackgroundColorWork1(
                color(top ? style->documentGanttTier1WorkColor1() : style->documentGanttTier2WorkColor1(), white));
            tier.setBackgroundColorWork2(
                color(top ? style->documentGanttTier1WorkColor2() : style->documentGanttTier2WorkColor2(), gray));
            tier.setBackgroundColorNoWork1(
                color(top ? style->documentGanttTier1NoWorkColor1() : style->documentGanttTier2NoWorkColor1(), white));
            tier.setBackgroundColorNoWork2(
                color(top ? style->documentGanttTier1NoWorkColor2() : style->documentGanttTier2NoWorkColor2(), gray));
            tier.setGridColor(color(style->documentGanttGridColor(), platform::Color::gray(0.8)));
            tier.setBaseFontSize(double(style->outlineFontSize()));
        }
        tier.setAlignment(i == 0 ? 0 : 2);
    }
}

void QXGanttTierHolderCell::drawWithFrameInView(const Rect& frame, platform::View* view) {
    if (m_tierList.empty())
        return;
    auto* graphics = platform::Graphics::current();
    const bool flipped = graphics && graphics->isFlipped();
    // Tiers are laid out by rising y. In a flipped context that runs downwards, so index 0 comes
    // first; otherwise the last tier takes the lowest place and index 0 ends on top.
    double y = m_yOffset;
    for (size_t i = 0; i < m_tierList.size(); ++i) {
        auto& tier = *m_tierList[flipped ? i : m_tierList.size() - 1 - i];
        tier.drawWithFrameInView({0, y, frame.size.width, m_tierHeight}, view);
        y += m_tierHeight;
    }
    platform::Graphics::StateGuard guard;
    m_gridColor.setStroke();
    platform::BezierPath::strokeLine({frame.minX(), frame.minY() + 0.5},
                                     {frame.minX() + frame.size.width, frame.minY() + 0.5});
}

int64_t QXGanttTierHolderCell::minTimeSpanWidth() const {
    if (!m_startTime)
        return 0;
    auto next = QXTaskHelper::addTimeSpan(*m_startTime, timeSpan());
    if (!next)
        return 0;
    return int64_t(positionForTime(*next) - positionForTime(*m_startTime));
}

std::string QXGanttTierHolderCell::timeSpan() const {
    return m_tierList.size() > 1 ? m_tierList[1]->unitTimeSpan() : "1D";
}

double QXGanttTierHolderCell::pixelsForSpanTime(const std::string& span, const HSDateTime& time) const {
    return double(QXTaskHelper::unitCountBaseUnitTime(span, m_baseUnit, time)) * m_pixelsPerUnit;
}

double QXGanttTierHolderCell::timeIntervalForPixels(double width) const {
    if (m_pixelsPerSecond == 0)
        platform::assertionFailure("PixelsPerSecond not defined");
    // The added second means that a width of 0 still gives an interval of 1.
    return width / m_pixelsPerSecond + 1;
}

void QXGanttTierHolderCell::updateFromTimeHolderAndSave(bool save) {
    m_cache.clear();
    auto* holder = m_timeHolder.get();
    if (!holder)
        return;
    const auto& topLabel = holder->topTierLabel();
    const auto& bottomLabel = holder->bottomTierLabel();
    QXTierUnit* top = holder->topUnit();
    QXTierUnit* bottom = holder->bottomUnit();
    if (!topLabel || !bottomLabel || !top || !bottom || !QXGanttTimeHolder::canPairUnits(*top, *bottom))
        return;
    if (auto* tier = tierAtIndex(0))
        tier->setFormatString(topLabel->format());
    if (auto* tier = tierAtIndex(1))
        tier->setFormatString(bottomLabel->format());
    const std::string base = QXTaskHelper::commonUnitSpan1Span2(top->timeSpan(), bottom->timeSpan());
    const double nTop = double(QXTaskHelper::unitCountBaseUnit(top->timeSpan(), base));
    const double nBottom = double(QXTaskHelper::unitCountBaseUnit(bottom->timeSpan(), base));
    // The counts are divisors below, so a zero must not get past this point.
    if (!(nTop > 0) || !(nBottom > 0))
        return;
    // Both minimum widths are brought to points per common unit and the larger one wins, since the
    // smaller would squeeze the other label. With a week of at least 70 points over days of at
    // least 20, and the day as common unit, that is 10 against 20: the bottom label sets the
    // scale, 20 / 86400 points per second, and a week becomes 140 points wide. A tie goes to the
    // bottom label.
    const double pTop = topLabel->minWidth() / nTop;
    const double pBottom = bottomLabel->minWidth() / nBottom;
    const bool topIsReference = pTop > pBottom;
    const auto& reference = topIsReference ? topLabel : bottomLabel;
    const double seconds = double(QXTaskHelper::asSeconds((topIsReference ? top : bottom)->timeSpan()));
    const double pixelsPerSecond = seconds > 0 ? reference->minWidth() / seconds : 0;
    // A label of no width or a span of no length would stop the axis: the previous scale stays.
    if (!(pixelsPerSecond > 0) || !std::isfinite(pixelsPerSecond))
        return;
    // Base unit, points per unit and points per second change together, and only after the checks
    // above have passed, so they stay consistent.
    m_baseUnit = base;
    m_pixelsPerUnit = topIsReference ? pTop : pBottom;
    m_pixelsPerSecond = pixelsPerSecond;
    if (auto* tier = tierAtIndex(0))
        tier->setUnitTimeSpan(top->timeSpan());
    if (auto* tier = tierAtIndex(1))
        tier->setUnitTimeSpan(bottom->timeSpan());
    // The flag only decides whether the change is announced; updateFromTimeHolder, run on holder
    // notifications, passes true.
    if (save)
        platform::NotificationCenter::defaultCenter().post(QXTimeHolderScaleDidChangeNotifincation, this);
}

double QXGanttTierHolderCell::positionForTimeReferenceTime(const HSDateTime& time,
                                                           const std::optional<HSDateTime>& reference) const {
    // Without a reference, positions count from the start time and earlier times come out
    // negative; with neither, the position is 0.
    const auto& from = reference ? reference : m_startTime;
    if (!from)
        return 0;
    return time.timeIntervalSinceDate(*from) * m_pixelsPerSecond;
}

double QXGanttTierHolderCell::positionForTime(const HSDateTime& time) const {
    return positionForTimeReferenceTime(time, std::nullopt);
}

std::optional<HSDateTime> QXGanttTierHolderCell::timeForX(double x) const {
    if (m_pixelsPerSecond == 0)
        platform::assertionFailure("PixelsPerSecond not defined");
    const double start = m_startTime ? double(m_startTime->baseSeconds()) : 0;
    // Cutting to whole seconds could fall just short of a unit boundary; the extra second carries
    // the result across it. At 20 points a day, x = 20 might compute as 86399.99 seconds and still
    // yields 86400, so flooring finds the second day and not the first.
    return HSDateTime::dateTimeWithBaseSeconds(int64_t(start + x / m_pixelsPerSecond + 1));
}

QXDocumentNode* QXGanttTierHolderCell::documentNode() const {
    return context() ? context()->documentNode() : nullptr;
}

bool QXGanttTierHolderCell::hasWorkingTimeSpan(const HSDateTime& time, const HSTimeSpanTask& span) {
    const auto length = int64_t(span.duration());
    // Answers are kept by span length and start time. With no project every span counts as
    // working, and that answer is cached as well until clearCache() or the next scale update.
    auto& bySpan = m_cache[length];
    if (auto found = bySpan.find(time.baseSeconds()); found != bySpan.end())
        return found->second;
    auto* document = documentNode();
    auto project = document ? document->project() : nullptr;
    const bool working = project ? project->hasWorkingTime(time, span) : true;
    bySpan[time.baseSeconds()] = working;
    return working;
}
