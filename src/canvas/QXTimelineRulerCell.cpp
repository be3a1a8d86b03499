/*
 * Paints one ruler piece of the time axis: a shaded band, then ticks and date labels. One pass
 * gathers scale, colours and the drawable area into a LabelContext, then picks a walk by the
 * document's time scale type. The walk steps through time, sets the tick's x, length factor and
 * font in the context and passes the text to drawLabel, which decides whether it fits. Walks must
 * run from left to right, because that decision rests on where the previous labels ended. The same
 * pass can run without graphics to collect the marks instead of painting them.
 */
#include "canvas/QXTimelineRulerCell.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXTimelineCell.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "utilities/HSDateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t SecondsPerWeek = 604800;
// A flat 365 days. The historic and geological walks use it to choose steps and a first year; the
// tick positions themselves come from HSDateTime.
constexpr int64_t SecondsPerYear = 31536000;
// A walk never takes more steps than this, whatever the scale.
constexpr int MaximumSteps = 100000;

Color darker(const Color& color, double level) {
    return color.blendedWithFraction(level, Color::blackColor());
}

Color lighter(const Color& color, double level) {
    return color.blendedWithFraction(level, Color::whiteColor());
}

// Rounds toward negative infinity, where plain division rounds toward zero. One second before base
// second 0 gives floorDiv(-1, 86400) = -1, so it belongs to day -1 and the rest of the day stays
// in 0 to 86399.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Text beyond 127 characters is cut off. The values must match the pattern exactly, which is why
// callers cast int64_t to long long for %lld.
std::string rulerFormat(const char* pattern, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Digits in groups of three: "###,###,###,##0".
std::string groupedNumber(int64_t value) {
    // Adding 1 before negating keeps the smallest int64_t from overflowing: -5 becomes -4, then 4,
    // then 5 as an unsigned value.
    const uint64_t magnitude = value < 0 ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: for 12345 that is
        // at i = 2 with three left, giving 12,345.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// A calendar date in the C locale's calendar formats.
std::string calendarText(const char* pattern, int64_t year, int64_t month, int64_t day) {
    // The weekday and day of the year stay zero, so patterns may only use the day, month and year.
    // strftime counts years from 1900 and months from 0, hence the shifts below.
    std::tm tm{};
    tm.tm_year = int(year - 1900);
    tm.tm_mon = int(month - 1);
    tm.tm_mday = int(day);
    char text[64];
    std::strftime(text, sizeof text, pattern, &tm);
    return text;
}

// The base seconds of the first of a month; a year without months beyond the calendar's range.
int64_t monthSeconds(int64_t year, int64_t month) {
    HSDateTime date = HSDateTime::withYears(year);
    if (year >= 1 && year <= 3000)
        date.setMonth(month);
    return date.baseSeconds();
}

} // namespace

// State shared by a walk and drawLabel during one pass. The walk writes tickX, tickFactor and
// majorFont before a call; drawLabel only reads those and itself advances lastLabelEnd and
// lastMinorEnd. All x values except rulerX are local to the ruler.
struct QXTimelineRulerCell::LabelContext {
    QXTimelineCell* timeline = nullptr;
    platform::Graphics* graphics = nullptr;
    Marks* marks = nullptr;
    Color pageColor;
    Color labelTickColor;
    Color plainTickColor;
    QXTextAttributes majorAttributes;
    QXTextAttributes minorAttributes;
    bool majorFont = true;
    int64_t leftSeconds = 0;
    int64_t intervalStart = 0;
    double secondsPerPixel = 1;
    Rect area;
    Size pixelSize;
    float tickWidth = 1;
    // Right edge of the last full label, at first the left edge of the area. No later label may be
    // centred left of it.
    float lastLabelEnd = 0;
    // Right edge of the last label with a factor below 1. It is kept apart from lastLabelEnd
    // because a full label may replace such a label.
    float lastMinorEnd = 0;
    // Tick length as a share of 7 units. A negative value lets drawLabel choose 0.5 or 1 by
    // whether the tick falls under the last full label.
    float tickFactor = 1;
    float tickX = 0;
    // The ruler's x in the timeline cell, needed to convert between its coordinates and the local
    // ones.
    double rulerX = 0;

    float xForSeconds(int64_t seconds) const {
        // The first term centres the tick on its unit: width 1 shifts by 0, width 2 by -0.5. With
        // 3600 seconds per pixel, a time one day after leftSeconds lies 24 units to the right.
        return float((1 - tickWidth) / 2 + double(seconds - leftSeconds) / secondsPerPixel);
    }
};

QXTimelineCell* QXTimelineRulerCell::timeline() const {
    return dynamic_cast<QXTimelineCell*>(parent());
}

// Blends along the band for t from 0 to 1: a quarter sine from dark to light over the first 0.3,
// plain light in the middle, and the mirrored ramp over the last 0.3. At t = 0.15 the sine is
// about 0.71, so the colour is 71 percent of the way to light. Alpha stays 1.
std::array<double, 4> QXTimelineRulerCell::shadingValues(double t, const Color& dark, const Color& light) {
    const double d[3] = {dark.redComponent(), dark.greenComponent(), dark.blueComponent()};
    const double l[3] = {light.redComponent(), light.greenComponent(), light.blueComponent()};
    std::array<double, 4> out{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        if (t <= 0.3)
            out[i] = d[i] + (l[i] - d[i]) * std::sin(t / 0.3 * std::numbers::pi / 2);
        else if (t >= 0.7)
            out[i] = d[i] + (l[i] - d[i]) * std::sin((1 - t) / 0.3 * std::numbers::pi / 2);
        else
            out[i] = l[i];
    }
    return out;
}

void QXTimelineRulerCell::draw() {
    if (!platform::Graphics::current() || !timeline())
        return;
    drawBackground();
    drawLabels(nullptr);
}

// Takes the same decisions as drawing but needs no current graphics. The result is empty when the
// parent is not a timeline or the timeline has no intervals or scale yet.
QXTimelineRulerCell::Marks QXTimelineRulerCell::marks() {
    Marks result;
    if (timeline())
        drawLabels(&result);
    return result;
}

void QXTimelineRulerCell::drawBackground() {
    auto* graphics = platform::Graphics::current();
    auto page = context() ? context()->documentPageColor() : std::nullopt;
    const Color base = page ? *page : Color::whiteColor();
    // Converted to RGB because shadingValues reads the red, green and blue components.
    const Color dark = darker(base, 0.2).toRGB(), light = lighter(base, 0.5).toRGB();
    const Rect b = bounds();
    platform::Graphics::StateGuard guard(*graphics);
    graphics->clipToRect(b);
    graphics->drawAxialShading({0, b.origin.y}, {0, b.maxY()},
                               [dark, light](double t) { return shadingValues(t, dark, light); });
}

void QXTimelineRulerCell::drawLabels(Marks* marks) {
    auto* line = timeline();
    auto* document = context() ? context()->documentNode() : nullptr;
    // The scale is a divisor in xForSeconds and starts out as 0 in the timeline. The negated
    // comparison also turns away NaN.
    if (!line || !document || line->intervals().empty() || !(line->secondsPerPixel() > 0))
        return;
    LabelContext c;
    c.timeline = line;
    c.marks = marks;
    c.graphics = marks ? nullptr : platform::Graphics::current();
    auto page = context()->documentPageColor();
    c.pageColor = page ? *page : Color::whiteColor();
    c.labelTickColor = darker(c.pageColor, 0.5);
    c.plainTickColor = darker(c.pageColor, 0.3);
    c.majorAttributes.font = platform::Font::systemFont(10);
    c.majorAttributes.foregroundColor = darker(c.pageColor, 0.7);
    c.minorAttributes = c.majorAttributes;
    c.minorAttributes.font = platform::Font::systemFont(8);
    const Rect f = frame();
    c.rulerX = f.origin.x;
    c.leftSeconds = line->baseSecondsAtOrigin(float(f.origin.x));
    c.intervalStart = line->startSecondsAtInterval(c.leftSeconds);
    c.secondsPerPixel = line->secondsPerPixel();
    // Ticks outside this inset area are dropped by drawLabel, so walks may begin well left of it
    // without harm.
    c.area = bounds().insetBy(12, 1);
    c.pixelSize = currentPixelSize();
    c.tickWidth = float(std::max(1.0, c.pixelSize.width));
    c.lastLabelEnd = float(c.area.origin.x);
    c.lastMinorEnd = 0;
    c.tickFactor = 1;
    c.tickX = float(c.area.origin.x);
    // The layer confines drawLabel's Clear fills to the ticks and labels; without it they would
    // cut holes in the shaded band painted before.
    if (c.graphics)
        c.graphics->beginTransparencyLayer();
    switch (document->timeScaleType()) {
    case 0:
    case 5:
    case 6:
        drawLabelsStandard(c);
        break;
    case 1:
        drawLabelsDays(c);
        break;
    case 2:
        drawLabelsWeeks(c);
        break;
    case 3:
        drawLabelsHistoric(c);
        break;
    case 4:
        drawLabelsGeological(c);
        break;
    default:
        break;
    }
    if (c.graphics)
        c.graphics->endTransparencyLayer();
}

// Draws the tick whenever it lies in the area, then the label if there is room. Returns true only
// when the text was placed, which the standard walks use to know whether a label with the year is
// already showing.
bool QXTimelineRulerCell::drawLabel(const std::optional<std::string>& text, LabelContext& c) {
    const float x = c.tickX;
    const Rect& area = c.area;
    if (x < area.origin.x || x > area.maxX())
        return false;
    float f = c.tickFactor;
    if (f < 0)
        f = x < c.lastLabelEnd ? 0.5f : 1.0f;
    const double length = 7.0 * f;
    if (c.graphics) {
        c.graphics->setFillColor(text ? c.labelTickColor : c.plainTickColor);
        // The tick is drawn from both edges of the band toward the middle, leaving the centre free
        // for text.
        c.graphics->fillRect({x, area.origin.y, c.tickWidth, length});
        c.graphics->fillRect({x, area.maxY() - length, c.tickWidth, length});
    }
    if (c.marks)
        c.marks->ticks.push_back({x, length, text.has_value()});
    if (c.lastLabelEnd > x || !text)
        return false;
    const QXTextAttributes& attributes = c.majorFont ? c.majorAttributes : c.minorAttributes;
    auto& measurer = context()->textMeasurer();
    const Size size = measurer.layout(*text, attributes, QXTextMeasurer::UnboundedWidth).usedSize();
    const Rect label{x - size.width / 2, area.origin.y + (area.size.height - size.height) / 2, size.width, size.height};
    auto drawText = [&] {
        if (c.graphics)
            measurer.draw(*text, attributes, QXTextMeasurer::UnboundedWidth, {label.origin.x, label.maxY()});
    };
    auto erase = [&](const Rect& r) {
        if (!c.graphics || r.isEmpty())
            return;
        platform::Graphics::StateGuard guard(*c.graphics);
        c.graphics->setCompositingOperation(platform::CompositingOperation::Clear);
        c.graphics->setFillColor(Color::clearColor());
        c.graphics->fillRect(r);
    };
    // Smaller labels skip the width checks below and leave lastLabelEnd alone, so a later full
    // label can still claim their room.
    if (f < 1) {
        drawText();
        c.lastMinorEnd = float(x + size.width / 2);
        if (c.marks)
            c.marks->labels.push_back({x, *text, c.majorFont});
        return true;
    }
    // Trims the ticks since the last label to 3.5 units at either edge, so a full tick whose label
    // did not fit looks like a half one. The fill stops at x, so the current tick keeps its 7
    // units.
    if (c.tickFactor < 0)
        erase({c.lastLabelEnd, area.origin.y + 3.5, x - c.lastLabelEnd, area.size.height - 7});
    // As lastLabelEnd starts at the area's left edge, this also guards that side: with the area
    // from 12, a label 30 wide at x = 20 would begin at 5 and is dropped.
    if (label.origin.x <= c.lastLabelEnd || label.maxX() >= area.maxX())
        return false;
    // Clears the whole stretch from the last full label to this tick, not just the overlap, so
    // that no smaller label is left cut in half.
    if (c.lastMinorEnd > label.origin.x)
        erase({c.lastLabelEnd, label.origin.y, x - c.lastLabelEnd, label.size.height});
    drawText();
    c.lastLabelEnd = float(label.maxX());
    if (c.marks)
        c.marks->labels.push_back({x, *text, c.majorFont});
    return true;
}

// Chooses a step in months from how many 31-day months fit in 60 pixels; with none it hands over
// to the day walk. At 200000 seconds per pixel 4 fit, so b is 3 and the ticks fall on January,
// April, July and October.
void QXTimelineRulerCell::drawLabelsStandard(LabelContext& c) {
    const int64_t a = int64_t(std::floor(c.secondsPerPixel * 60 / 2678400));
    if (a <= 0) {
        drawLabelsStandardDays(c);
        return;
    }
    int64_t b = 1;
    if (a >= 3 && a <= 11)
        b = 3;
    else if (a == 12)
        b = 12;
    else if (a > 12)
        b = 12 * int64_t(std::ceil(std::pow(10.0, std::log10(double(a / 12)))));
    // 32140800 seconds are twelve months of 31 days. Dividing by this overlong year and going b of
    // them further back biases the first year downward, so the walk begins early.
    int64_t year = (c.intervalStart - b * 32140800) / 32140800;
    if (year < 1)
        year = 1;
    int64_t month = 1;
    bool drawnAny = false;
    const auto& monthNames = platform::Locale::current().shortStandaloneMonthNames();
    for (int step = 0; step < MaximumSteps; ++step) {
        const int64_t seconds = monthSeconds(year, month);
        c.tickX = c.xForSeconds(seconds);
        if (c.tickX >= c.area.maxX())
            break;
        std::optional<std::string> text;
        if (month == 1) {
            c.tickFactor = 1;
            c.majorFont = true;
            text = rulerFormat("%lld", (long long)year);
        } else if (b == 1 && !drawnAny) {
            // With monthly steps the first label placed carries the year even if it is not
            // January. Months left of the area do not use this up, as drawnAny waits for a true
            // result.
            c.tickFactor = 1;
            c.majorFont = true;
            text = rulerFormat("%lld %s", (long long)year, monthNames.at(size_t(month - 1)).c_str());
        } else {
            c.tickFactor = 0.7f;
            c.majorFont = false;
            text = monthNames.at(size_t(month - 1));
        }
        if (drawLabel(text, c))
            drawnAny = true;
        month += b;
        // Carries whole years out of the month: October plus 3 is 13, which becomes January of the
        // next year.
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
        // Outside years 1 to 3000 monthSeconds ignores the month, so a step within one year would
        // not move; the walk ends there instead of stacking labels on one spot.
        if (monthSeconds(year, month) == seconds)
            break;
    }
}

void QXTimelineRulerCell::drawLabelsStandardDays(LabelContext& c) {
    const double spp = c.secondsPerPixel;
    // D is the label step and M the step of the small ticks: the whole days in 60 and in 20
    // pixels, at least 1. At 20000 seconds per pixel they are 13 and 4, and g is about 56 pixels.
    const int64_t D = std::max<int64_t>(1, int64_t(std::floor(60 * spp / SecondsPerDay)));
    const int64_t M = std::max<int64_t>(1, int64_t(std::floor(20 * spp / SecondsPerDay)));
    const double g = double(D * SecondsPerDay) / spp;
    const bool toFirst = M >= 3 && D > 14;
    // On coarser scales, moves a date back to a round day: the 1st, 10th or 20th, the 1st or 15th,
    // or just the 1st, depending on D. Neighbouring positions can then yield the same date.
    auto align = [&](HSDateTime date) {
        if (M < 3 || date.month() < 1)
            return date;
        const int64_t day = date.day();
        if (D < 10)
            date.setDay(day < 10 ? 1 : day > 19 ? 20 : 10);
        else if (D <= 14)
            date.setDay(day < 15 ? 1 : 15);
        else
            date.setDay(1);
        return date;
    };
    // The day, without its time, at an x of the ruler. Label positions fall on midnights; half a pixel
    // further keeps the seconds' truncation from slipping back into the day before.
    auto dateAt = [&](double v) -> std::optional<HSDateTime> {
        auto date = HSDateTime::dateTimeWithBaseSeconds(c.timeline->baseSecondsAtOrigin(float(c.rulerX + v + 0.5)));
        if (!date)
            return std::nullopt;
        auto day = date->dateWithResolution(2);
        if (!day || day->month() < 1 || day->day() < 1)
            return std::nullopt;
        return align(*day);
    };
    double X = c.timeline->originAtBaseSeconds(c.intervalStart);
    // Goes back in label steps until one more would reach the area's left edge or pass it. With g
    // = 30 and the area from 12, a local x of 100 ends at 40.
    for (int i = 0; i < MaximumSteps && X - c.rulerX - g > c.area.origin.x; ++i)
        X -= g;
    auto first = dateAt(X - c.rulerX);
    if (!first)
        return;
    double v = c.xForSeconds(first->baseSeconds());
    if (v > c.area.maxX())
        return;
    int64_t previousYear = 0;
    std::optional<int64_t> previousSeconds;
    bool drawnAny = false;
    for (int step = 0; step < MaximumSteps && v < c.area.maxX(); ++step, v += g) {
        auto date = dateAt(v);
        // Skips positions that align moved onto the date just handled; otherwise its label would
        // be tried twice.
        if (!date || (previousSeconds && date->baseSeconds() == *previousSeconds))
            continue;
        const int64_t year = date->year(), month = date->month(), day = date->day();
        const bool newYear = !drawnAny || year != previousYear;
        previousYear = year;
        previousSeconds = date->baseSeconds();
        c.tickFactor = 1;
        c.tickX = c.xForSeconds(date->baseSeconds());
        std::string text;
        if (newYear) {
            c.majorFont = true;
            text = calendarText(month == 1 && day == 1 ? "%Y" : day == 1 ? "%b %Y" : "%e %b %Y", year, month, day);
        } else {
            c.majorFont = false;
            text = calendarText(toFirst ? "%B" : "%e %b", year, month, day);
        }
        if (drawLabel(text, c))
            drawnAny = true;
        if (M < 3) {
            const double labelX = c.tickX;
            c.tickFactor = 0.7f;
            const double minorStep = double(M * SecondsPerDay) / c.secondsPerPixel;
            for (double w = labelX + minorStep; w < v + g; w += minorStep) {
                auto tick = dateAt(w);
                if (!tick)
                    continue;
                c.tickX = c.xForSeconds(tick->baseSeconds());
                // The margin of one pixel keeps small ticks from doubling the labelled ticks at
                // either end.
                if (c.tickX > labelX + 1 && c.tickX < v + g - 1)
                    drawLabel(std::nullopt, c);
            }
        }
    }
}

// Labels running days and clock times. The seconds per pixel equal the minutes in 60 pixels, from
// which the step b in minutes follows: 35 gives 10, 200 gives 180, and 3000 gives 4320, three
// whole days.
void QXTimelineRulerCell::drawLabelsDays(LabelContext& c) {
    const int64_t n = int64_t(std::floor(c.secondsPerPixel));
    int64_t b = 1;
    if (n <= 0)
        b = 1;
    else if (n < 60)
        b = int64_t(std::pow(10.0, std::floor(std::log10(double(n)))));
    else if (n < 180)
        b = 60;
    else if (n < 360)
        b = 180;
    else if (n < 720)
        b = 360;
    else if (n < 1440)
        b = 720;
    else
        b = int64_t(std::ceil(double(n) / 1440)) * 1440;
    // 240 * b seconds are four steps of b minutes, so the fifth step lands exactly on the
    // interval's start. Those before it get a tick without text.
    int64_t seconds = c.intervalStart - 240 * b;
    // One day before the walk begins, so the first labelled step always counts as a new day and
    // names it.
    int64_t currentDay = floorDiv(seconds, SecondsPerDay) - 1;
    if (b <= 60) {
        c.tickFactor = -1;
        c.majorFont = true;
    }
    for (int step = 0; step < MaximumSteps; ++step, seconds += b * 60) {
        c.tickX = c.xForSeconds(seconds);
        if (c.tickX >= c.area.maxX())
            break;
        if (seconds < c.intervalStart) {
            drawLabel(std::nullopt, c);
            continue;
        }
        const int64_t day = floorDiv(seconds, SecondsPerDay);
        const int64_t rest = seconds - day * SecondsPerDay;
        const int hour = int(rest / 3600), minute = int(rest % 3600 / 60);
        std::string text;
        if (day == currentDay) {
            if (b > 60) {
                c.tickFactor = 0.5f;
                c.majorFont = false;
            }
            text = rulerFormat("%02d:%02d", hour, minute);
        } else {
            if (b > 60) {
                c.tickFactor = 1;
                c.majorFont = true;
            }
            text = hour != 0 ? rulerFormat("day %lld %02d:%02d", (long long)day, hour, minute)
                             : rulerFormat("day %lld", (long long)day);
            currentDay = day;
        }
        drawLabel(text, c);
    }
}

void QXTimelineRulerCell::drawLabelsWeeks(LabelContext& c) {
    const int64_t n = int64_t(std::floor(c.secondsPerPixel * 60 / 3600));
    int64_t d = SecondsPerWeek;
    if (n <= 0)
        d = SecondsPerWeek;
    else if (n <= 2)
        d = 3600;
    else if (n <= 5)
        d = 10800;
    else if (n <= 11)
        d = 21600;
    else if (n <= 23)
        d = 43200;
    else if (n <= 167)
        d = SecondsPerDay;
    else
        d = int64_t(std::ceil(double(n) / 168)) * SecondsPerWeek;
    int64_t s = c.leftSeconds + int64_t(std::floor(c.area.origin.x * c.secondsPerPixel));
    // Aligns the left edge to a multiple of the step, so that ticks fall on full hours, days or
    // weeks.
    s = floorDiv(s, d) * d;
    const int64_t week = s / SecondsPerWeek - 1;
    const int64_t day = std::llabs(s / SecondsPerDay - 7 * (s / SecondsPerWeek)) + 1;
    // Starts a week early, at midnight. For s at 10.25 days, week is 0 and day is 4, so the walk
    // begins at day 3.
    int64_t seconds = week * SecondsPerWeek + (day - 1) * SecondsPerDay;
    const auto names = HSDateTime::weekdayShortNames();
    for (int step = 0; step < MaximumSteps; ++step, seconds += d) {
        c.tickX = c.xForSeconds(seconds);
        if (c.tickX >= c.area.maxX())
            break;
        const int64_t w = floorDiv(seconds, SecondsPerWeek);
        const int64_t inWeek = seconds - w * SecondsPerWeek;
        const int64_t weekday = inWeek / SecondsPerDay + 1;
        const int64_t rest = inWeek % SecondsPerDay;
        const int hour = int(rest / 3600), minute = int(rest % 3600 / 60);
        std::string text;
        if (hour == 0 && minute == 0 && weekday == 1) {
            c.tickFactor = 1;
            c.majorFont = true;
            text = rulerFormat("week %lld", (long long)w);
        } else if (hour == 0 && minute == 0) {
            c.tickFactor = 0.5f;
            c.majorFont = false;
            text = size_t(weekday - 1) < names.size() ? names[size_t(weekday - 1)] : std::string();
        } else {
            c.tickFactor = 0.5f;
            c.majorFont = false;
            text = rulerFormat("%02d:%02d", hour, minute);
        }
        drawLabel(text, c);
    }
}

void QXTimelineRulerCell::drawLabelsHistoric(LabelContext& c) {
    const int64_t n = int64_t(std::floor(c.secondsPerPixel * 60 / SecondsPerYear));
    // The largest power of ten not above the years in 60 pixels, and at least 1: 35 years give
    // steps of 10.
    const int64_t b = n < 2 ? 1 : int64_t(std::ceil(std::pow(10.0, std::floor(std::log10(double(n))))));
    c.tickFactor = -1;
    c.majorFont = true;
    const int64_t start = c.intervalStart - 4 * SecondsPerYear * b;
    // Division rounds toward zero, so a negative start is first moved down a year to keep the walk
    // from beginning too late.
    int64_t year = start < 0 ? (start - SecondsPerYear) / SecondsPerYear : start / SecondsPerYear;
    for (int step = 0; step < MaximumSteps; ++step) {
        const int64_t seconds = HSDateTime::withYears(year).baseSeconds();
        c.tickX = c.xForSeconds(seconds);
        if (c.tickX >= c.area.maxX())
            break;
        if (seconds + SecondsPerYear < c.intervalStart)
            drawLabel(std::nullopt, c);
        else if (year == 0)
            drawLabel(std::string("-"), c);
        else if (year < 0)
            drawLabel(groupedNumber(-year) + " BC", c);
        else
            drawLabel(rulerFormat("%lld AD", (long long)year), c);
        // A step that would land on 0 goes to 1, as the BC and AD count has no year 0. The "-"
        // label can therefore only appear when the walk itself starts at 0.
        year = year + b == 0 ? 1 : year + b;
    }
}

void QXTimelineRulerCell::drawLabelsGeological(LabelContext& c) {
    // 3.1536e10 seconds are a thousand years of 365 days. The step allows 100 pixels, not 60, for
    // the longer numbers: 31 thousand years there give steps of 10,000.
    const int64_t n = int64_t(std::floor(c.secondsPerPixel * 100 / 3.1536e10));
    const int64_t b = n < 2 ? 1000 : 1000 * int64_t(std::ceil(std::pow(10.0, std::floor(std::log10(double(n))))));
    c.tickFactor = -1;
    c.majorFont = true;
    int64_t year = (c.intervalStart - SecondsPerYear) / SecondsPerYear;
    for (int step = 0; step < MaximumSteps; ++step, year += b) {
        c.tickX = c.xForSeconds(HSDateTime::withYears(year).baseSeconds());
        if (c.tickX >= c.area.maxX())
            break;
        drawLabel(groupedNumber(year), c);
    }
}
