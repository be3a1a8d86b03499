/*
 * Holds the units and labels of a two-tier time scale, built from a property list or a fixed
 * table, and tracks which top and bottom labels are in use. Units must exist before the zoom and
 * fit pairs, which are resolved against them by id. Choosing a top unit goes on to choose its
 * default bottom unit, and setting the bottom label posts the change notification. Zooming steps
 * through a list that must run from coarse to fine, starting at the last pair chosen or, without
 * one, comparing seconds per pixel. Fitting picks a pair by the width it needs and forgets the
 * last zoom pair.
 */
#include "gantt/QXGanttTimeHolder.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXTaskHelper.h"
#include "utilities/QuennixErrors.h"

#include <cstdlib>

using platform::PropertyValue;

namespace {

// The result is false in every case, so a caller can report and leave in one return statement. A
// null error only drops the reason.
bool fail(platform::Error* error, const std::string& reason) {
    if (error)
        *error = errorWithFailureReason(reason);
    return false;
}

// Empty fields are kept, so there is one more field than there are separators: "a##b" gives "a",
// "" and "b", and an empty text gives one empty field. Callers depend on this when they check the
// exact field count.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        fields.push_back(text.substr(start, at - start));
    fields.push_back(text.substr(start));
    return fields;
}

// A missing key and a value that is not a string both give null, so callers treat them alike. The
// pointer refers into the dictionary and must not outlive it.
const std::string* textFor(const PropertyValue& dictionary, const std::string& key) {
    const PropertyValue* value = dictionary.find(key);
    return value && value->isString() ? &value->stringValue() : nullptr;
}

} // namespace

// The tier arithmetic counts both tiers in days (units of a day or longer) or in minutes (a day or shorter).
bool QXGanttTimeHolder::canPairUnits(const QXTierUnit& top, const QXTierUnit& bottom) {
    const std::string &span1 = top.timeSpan(), &span2 = bottom.timeSpan();
    // A span without an item gives 0, which lies in neither range below, so such a unit pairs with
    // nothing.
    auto unit = [](const std::string& span) {
        auto item = QXTaskHelper::spanItemForSpan(span);
        return item ? item->unit : 0;
    };
    const int32_t a = unit(span1), b = unit(span2);
    auto days = [](int32_t u) { return u >= 3 && u <= 6; };
    auto minutes = [](int32_t u) { return u >= 1 && u <= 3; };
    // Unit 3, the day, lies in both ranges: 3 with 5 passes as days and 2 with 3 as minutes, but 2
    // with 5 fails because no single range holds both.
    return (days(a) && days(b)) || (minutes(a) && minutes(b));
}

std::unique_ptr<QXGanttTimeHolder> QXGanttTimeHolder::defaultTimeHolder() {
    auto holder = std::make_unique<QXGanttTimeHolder>();
    struct Unit {
        const char *uid, *name, *span, *bottomTiers, *defBottomTier, *defTopLabel, *defBottomLabel, *labelId, *format;
        int64_t width;
    } units[] = {
        {"Years", "Years", "1Y", "Months", "Months", "L0", "L0", "L0", "%Y", 36},
        {"Months", "Months", "1M", "Weeks,Days", "Weeks", "L0", "L0", "L0", "%M1 %Y", 56},
        {"Weeks", "Weeks", "1W", "Days", "Days", "L5", "L24", "L5", "%D %M1 %Y", 80},
        {"Days", "Days", "1D", "Hours", "Hours", "L24", "L0", "L24", "%D", 20},
        {"Hours", "Hours", "1H", "", "", "L0", "L0", "L0", "%h", 20},
    };
    for (const auto& u : units) {
        auto* unit =
            holder->addUnit(u.uid, u.name, u.span, u.bottomTiers, u.defBottomTier, u.defTopLabel, u.defBottomLabel);
        // The format doubles as the label text, and the width is used as given, without the 6 that
        // loadFromFile adds.
        holder->addLabel(unit, u.labelId, u.format, u.format, u.width);
    }
    // The order matters: zoomIn and zoomOut expect the list to run from coarse to fine.
    for (auto [top, bottom] :
         {std::pair{"Years", "Months"}, {"Months", "Weeks"}, {"Weeks", "Days"}, {"Days", "Hours"}}) {
        auto* t = holder->unitWithId(top);
        auto* b = holder->unitWithId(bottom);
        // The top unit names the bottom label, which is then looked up in the bottom unit. Weeks
        // names L24, which Days has; Months names L0, which Weeks lacks, so the lookup falls back
        // to the first label of Weeks, L5.
        auto pair = QXLabelPair::labelPairWithTop(holder->labelForUnitUidFailIfNotExist(t, t->defTopLabel(), false),
                                                  holder->labelForUnitUidFailIfNotExist(b, t->defBottomLabel(), false));
        holder->m_zoomList.push_back(pair);
        holder->m_fitToScreenList.push_back(pair);
    }
    // Empty ids select m_defTopUnit, still "Years" here, and through it Months below, so both
    // labels are set before the holder is handed out.
    holder->setTopUnitTopLabel({}, {});
    return holder;
}

// This destroys the units, so raw pointers obtained from addUnit or unitWithId must not be used
// afterwards.
void QXGanttTimeHolder::clearList() {
    m_unitList.clear();
    m_zoomList.clear();
    m_fitToScreenList.clear();
}

// Null until the first zoom step, and again after fitToScreenWidth or resetLastZoomPair.
std::shared_ptr<QXLabelPair> QXGanttTimeHolder::currentPair() const {
    return m_lastZoomPair;
}

// A larger result means a coarser scale: a cell of 3600 seconds at a minimum width of 20 gives
// 180. A label without an owner or a positive width gives 0, which avoids a division by zero.
double QXGanttTimeHolder::secondsPerPixel(const QXTierLabel& label) {
    const double seconds = label.owner() ? double(QXTaskHelper::asSeconds(label.owner()->timeSpan())) : 0;
    return label.minWidth() > 0 ? seconds / label.minWidth() : 0;
}

QXTierUnit* QXGanttTimeHolder::addUnit(const std::string& uid, const std::string& unitLabel,
                                       const std::string& timeSpan, const std::string& bottomTiers,
                                       const std::string& defBottomTier, const std::string& defTopLabel,
                                       const std::string& defBottomLabel) {
    // The list owns the unit through a pointer, so the address returned stays valid while more
    // units are added.
    m_unitList.push_back(std::make_unique<QXTierUnit>(uid, unitLabel, timeSpan, bottomTiers, defBottomTier, defTopLabel,
                                                      defBottomLabel));
    return m_unitList.back().get();
}

QXTierLabel* QXGanttTimeHolder::addLabel(QXTierUnit* unit, const std::string& uid, const std::string& format,
                                         const std::string& label, int64_t minWidth) {
    if (!unit)
        return nullptr;
    auto tierLabel = QXTierLabel::tierLabelWithUID(uid, format, label, double(minWidth), unit);
    unit->addLabel(tierLabel);
    return tierLabel.get();
}

// The old lists are dropped before the file is read, so a false result leaves at most what was
// read up to the failure, not the previous definition.
bool QXGanttTimeHolder::loadFromFile(const std::string& path, platform::Error* error) {
    clearList();
    PropertyValue root;
    if (!PropertyValue::fromXMLPropertyListFile(path, root) || !root.isDictionary())
        return fail(error, "The time scale definition \"" + path + "\" is not a readable property list.");
    // Sections are numbered from Unit0 and reading stops at the first gap: with Unit0, Unit1 and
    // Unit3 present, Unit3 is not read.
    for (int n = 0;; ++n) {
        const std::string key = platform::format("Unit%i", n);
        const PropertyValue* section = root.find(key);
        if (!section)
            break;
        if (!section->isDictionary())
            return fail(error, platform::format("Section %s is not a dictionary", key.c_str()));
        const std::string* uid = textFor(*section, "ID");
        // A section without a text ID is passed over and does not end the numbering.
        if (!uid)
            continue;
        std::string values[4];
        // The order here fixes the indexes into values: the span is read last, as values[3],
        // though addUnit takes it third.
        const char* const required[] = {"UnitLabel", "DefTopLabel", "DefBottomLabel", "Span"};
        for (int i = 0; i < 4; ++i) {
            const std::string* value = textFor(*section, required[i]);
            if (!value)
                return fail(error, platform::format("Section %s is missing value for ", key.c_str()) + required[i]);
            values[i] = *value;
        }
        const std::string* bottomTiers = textFor(*section, "BottomTiers");
        const std::string* defBottomTier = textFor(*section, "DefBottomTier");
        QXTierUnit* unit = addUnit(*uid, values[0], values[3], bottomTiers ? *bottomTiers : "",
                                   defBottomTier ? *defBottomTier : "", values[1], values[2]);
        for (int k = 0;; ++k) {
            const std::string labelKey = platform::format("L%d", k);
            const std::string* line = textFor(*section, labelKey);
            if (!line)
                break;
            const auto fields = split(*line, '#');
            if (fields.size() != 3)
                return fail(error, platform::format("Section %s has a label line %s without three fields", key.c_str(),
                                                    labelKey.c_str()));
            // A label line holds format, width and text in that order. "%D#20#Day" gives a minimum
            // width of 26, and a width that is not a number counts as 0 and gives 6.
            addLabel(unit, labelKey, fields[0], fields[2], std::strtoll(fields[1].c_str(), nullptr, 10) + 6);
        }
        if (unit->labelList().empty())
            return fail(error, platform::format("Section %s has no labels", key.c_str()));
    }
    // Reset first, so that a default from an earlier load does not survive a file that names none.
    m_defTopUnit = "Years";
    if (const PropertyValue* general = root.find("General"); general && general->isDictionary()) {
        if (const std::string* top = textFor(*general, "DefaultTopUnit"))
            m_defTopUnit = *top;
        // This has to follow the unit loop, because each pair line refers to units by id.
        if (!readPairs(general, "Zoom", m_zoomList, error) || !readPairs(general, "Fit", m_fitToScreenList, error))
            return false;
    }
    setTopUnitTopLabel(m_defTopUnit, {});
    return true;
}

bool QXGanttTimeHolder::readPairs(const void* generalSection, const std::string& prefix,
                                  std::vector<std::shared_ptr<QXLabelPair>>& list, platform::Error* error) {
    // The argument must point to a PropertyValue; the header takes it untyped and so need not know
    // that type.
    const auto& general = *static_cast<const PropertyValue*>(generalSection);
    // Keys run from prefix 0 upwards, as in Zoom0 and Zoom1, and the first missing one ends the
    // list with success. A list without entries is therefore valid.
    for (int n = 0;; ++n) {
        const std::string key = prefix + std::to_string(n);
        const std::string* line = textFor(general, key);
        if (!line)
            return true;
        const auto fields = split(*line, '#');
        if (fields.size() != 2)
            return fail(error, "Zoom section has a line without two tiers : " + key);
        QXTierUnit* top = unitWithId(fields[0]);
        if (!top)
            return fail(error, "Zoom section has unknown top tier on line : " + key);
        QXTierUnit* bottom = unitWithId(fields[1]);
        if (!bottom)
            return fail(error, "Zoom section has unknown bottom tier on line : " + key);
        if (!canPairUnits(*top, *bottom))
            return fail(error, "Zoom section pairs tiers of different base units on line : " + key);
        // Both lookups accept the first label of the unit as a substitute for an unknown id, so
        // null means there was no label to offer.
        auto topLabel = labelForUnitUidFailIfNotExist(top, top->defTopLabel(), false);
        auto bottomLabel = labelForUnitUidFailIfNotExist(bottom, top->defBottomLabel(), false);
        if (!topLabel || !bottomLabel)
            return fail(error, "Zoom section has unknown bottom tier default label on line : " + key);
        list.push_back(QXLabelPair::labelPairWithTop(topLabel, bottomLabel));
    }
}

bool QXGanttTimeHolder::writeToFile(const std::string&) {
    platform::assertionFailure("Not implemented!");
    return false;
}

bool QXGanttTimeHolder::setTopUnitTopLabel(const std::string& unitId, const std::string& labelId) {
    std::string uid = unitId, lid = labelId;
    // A label id makes sense only within its unit, so it is dropped when the default unit takes
    // over.
    if (uid.empty()) {
        uid = m_defTopUnit;
        lid.clear();
    }
    QXTierUnit* unit = unitWithId(uid);
    if (!unit)
        return false;
    // An id given by the caller that the unit lacks yields null here and is replaced by the unit's
    // default label below.
    auto top = !lid.empty() ? labelForUnitUidFailIfNotExist(unit, lid, true)
                            : labelForUnitUidFailIfNotExist(unit, unit->defTopLabel(), false);
    if (!top)
        top = labelForUnitUidFailIfNotExist(unit, unit->defTopLabel(), false);
    m_topTierLabel = top;
    // The top label is already in place when this posts the notification, so observers see both
    // tiers updated. If the unit has no default bottom tier, the bottom label stays and nothing is
    // posted.
    setBottomUnitBottomLabel(unit->defBottomTier(), {});
    return true;
}

bool QXGanttTimeHolder::setBottomUnitBottomLabel(const std::string& unitId, const std::string& labelId) {
    if (unitId.empty())
        return true;
    QXTierUnit* unit = unitWithId(unitId);
    if (!unit)
        return false;
    auto bottom = !labelId.empty() ? labelForUnitUidFailIfNotExist(unit, labelId, true)
                                   : labelForUnitUidFailIfNotExist(unit, unit->defBottomLabel(), false);
    if (!bottom)
        bottom = labelForUnitUidFailIfNotExist(unit, unit->defBottomLabel(), false);
    m_bottomTierLabel = bottom;
    platform::NotificationCenter::defaultCenter().post(QXGanttTimeHolderDidChangeNotification, this);
    return true;
}

bool QXGanttTimeHolder::setUnitsTopBottom(const std::shared_ptr<QXTierLabel>& top,
                                          const std::shared_ptr<QXTierLabel>& bottom) {
    // Both labels are required and are set together before the one notification, so observers
    // don't meet a half-changed scale.
    if (!top || !bottom)
        return false;
    m_topTierLabel = top;
    m_bottomTierLabel = bottom;
    platform::NotificationCenter::defaultCenter().post(QXGanttTimeHolderDidChangeNotification, this);
    return true;
}

QXTierUnit* QXGanttTimeHolder::unitWithId(const std::string& uid) const {
    for (const auto& unit : m_unitList)
        if (unit->uid() == uid)
            return unit.get();
    return nullptr;
}

std::shared_ptr<QXTierLabel> QXGanttTimeHolder::labelForUnitUidFailIfNotExist(const QXTierUnit* unit,
                                                                              const std::string& uid,
                                                                              bool failIfNotExist) const {
    if (!unit)
        return nullptr;
    if (auto label = unit->labelForId(uid))
        return label;
    // Without failIfNotExist the first label stands in for an unknown id; a unit without labels
    // still gives null.
    if (failIfNotExist || unit->labelList().empty())
        return nullptr;
    return unit->labelList().front();
}

bool QXGanttTimeHolder::zoomTo(const std::shared_ptr<QXLabelPair>& pair) {
    // Stored before the labels change, so an observer of the notification that asks for
    // currentPair gets the new pair.
    m_lastZoomPair = pair;
    setUnitsTopBottom(pair->top(), pair->bottom());
    return true;
}

bool QXGanttTimeHolder::zoomIn() {
    if (!m_bottomTierLabel || m_zoomList.size() < 2)
        return false;
    if (m_lastZoomPair) {
        // The position is found by pointer identity, not by scale. On the finest pair, or if the
        // last pair is no longer in the list, there is no step.
        for (size_t i = 0; i < m_zoomList.size(); ++i)
            if (m_zoomList[i] == m_lastZoomPair)
                return i + 1 < m_zoomList.size() && zoomTo(m_zoomList[i + 1]);
        return false;
    }
    // With no last pair, the first finer entry of a coarse-to-fine list is the nearest one: from
    // 500 seconds per pixel, a list of 1000, 400 and 100 leads to 400.
    const double current = secondsPerPixel(*m_bottomTierLabel);
    for (const auto& pair : m_zoomList)
        if (secondsPerPixel(*pair->bottom()) < current)
            return zoomTo(pair);
    return false;
}

bool QXGanttTimeHolder::zoomOut() {
    if (!m_bottomTierLabel || m_zoomList.size() < 2)
        return false;
    if (m_lastZoomPair) {
        for (size_t i = m_zoomList.size(); i-- > 0;)
            if (m_zoomList[i] == m_lastZoomPair)
                return i > 0 && zoomTo(m_zoomList[i - 1]);
        return false;
    }
    const double current = secondsPerPixel(*m_bottomTierLabel);
    // Searching from the fine end finds the nearest coarser pair: from 200, a list of 1000, 400
    // and 100 leads to 400.
    for (size_t i = m_zoomList.size(); i-- > 0;)
        if (secondsPerPixel(*m_zoomList[i]->bottom()) > current)
            return zoomTo(m_zoomList[i]);
    return false;
}

bool QXGanttTimeHolder::canZoomIn() const {
    if (!m_bottomTierLabel || m_zoomList.size() < 2)
        return false;
    // Only the scales are compared here; the last zoom pair plays no part.
    const double current = secondsPerPixel(*m_bottomTierLabel);
    for (const auto& pair : m_zoomList)
        if (secondsPerPixel(*pair->bottom()) < current)
            return true;
    return false;
}

bool QXGanttTimeHolder::canZoomOut() const {
    if (!m_bottomTierLabel || m_zoomList.size() < 2)
        return false;
    const double current = secondsPerPixel(*m_bottomTierLabel);
    for (const auto& pair : m_zoomList)
        if (secondsPerPixel(*pair->bottom()) > current)
            return true;
    return false;
}

bool QXGanttTimeHolder::fitToScreenWidth(const HSTimeSpanTask& span, double width) {
    if (!m_bottomTierLabel)
        return false;
    std::shared_ptr<QXLabelPair> best;
    double bestWidth = 0;
    for (const auto& pair : m_fitToScreenList) {
        const double unitSeconds = double(QXTaskHelper::asSeconds(pair->bottom()->owner()->timeSpan()));
        if (unitSeconds <= 0)
            continue;
        // One extra cell leaves room for a span that does not start on a cell boundary: 10 cells
        // of duration at a width of 20 need 220, not 200.
        const double needed = (span.duration() / unitSeconds + 1) * pair->bottom()->minWidth();
        // The widest candidate that still fits wins. The 0.1 margin keeps the earlier pair when
        // two need practically the same width.
        if (width >= needed && needed - bestWidth > 0.1) {
            best = pair;
            bestWidth = needed;
        }
    }
    if (best)
        setUnitsTopBottom(best->top(), best->bottom());
    // The labels may now match no zoom step, so the next zoom has to start from the scale itself.
    // This happens, and true is returned, even when no pair fitted and the labels were left alone.
    m_lastZoomPair.reset();
    return true;
}
