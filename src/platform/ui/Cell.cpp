/*
 * Reads a cell's one stored value as text, integer or real on demand, and gives the state rules
 * and plain drawing that a cell uses unless a subclass overrides them. Drawing and measuring
 * choose their text alike: the title, or the value's text when the title is empty.
 */
#include "platform/ui/Cell.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ui/View.h"

#include <cmath>
#include <cstdlib>

namespace platform {

std::string Cell::stringValue() const {
    if (m_value.isString())
        return m_value.stringValue();
    if (m_value.isInteger())
        return std::to_string(m_value.integerValue());
    if (m_value.isReal()) {
        double d = m_value.realValue();
        // Whole numbers below 1e15 print in full: 1234567.0 gives "1234567", where %g would give
        // "1.23457e+06".
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return std::to_string(int64_t(d));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", d);
        return buffer;
    }
    if (m_value.isBool())
        return m_value.boolValue() ? "1" : "0";
    return {};
}

int64_t Cell::integerValue() const {
    if (m_value.isInteger())
        return m_value.integerValue();
    // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int64_t(std::llround(doubleValue()));
}

double Cell::doubleValue() const {
    if (m_value.isReal())
        return m_value.realValue();
    if (m_value.isInteger())
        return double(m_value.integerValue());
    if (m_value.isBool())
        return m_value.boolValue() ? 1 : 0;
    // Takes the number the text starts with: "12 px" gives 12, and text without one gives 0.
    if (m_value.isString())
        return std::strtod(m_value.stringValue().c_str(), nullptr);
    return 0;
}

void Cell::setState(ControlStateValue state) {
    if (state == ControlStateValue::Mixed && !m_allowsMixed)
        state = ControlStateValue::On;
    m_state = state;
}

ControlStateValue Cell::nextState() const {
    switch (m_state) {
    case ControlStateValue::Off:
        // With mixed allowed the turn is Off, Mixed, On, Off.
        return m_allowsMixed ? ControlStateValue::Mixed : ControlStateValue::On;
    case ControlStateValue::Mixed:
        return ControlStateValue::On;
    case ControlStateValue::On:
        return ControlStateValue::Off;
    }
    return ControlStateValue::Off;
}

void Cell::drawWithFrame(const Rect& frame, View&) {
    std::string text = m_title.empty() ? stringValue() : m_title;
    controlLook::drawLabel(text, frame.insetBy(2, 0), m_font, controlLook::text(m_enabled), m_alignment);
}

Size Cell::cellSize() const {
    std::string text = m_title.empty() ? stringValue() : m_title;
    // The 4 makes up for the inset of 2 that drawWithFrame takes off each side.
    return {std::ceil(controlLook::labelWidth(text, m_font)) + 4, std::ceil(m_font.pointSize() * 1.5)};
}

} // namespace platform
