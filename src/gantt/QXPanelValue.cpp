/*
 * Converts a panel value to the plain types that setters take, and compares two such values. The
 * numeric conversions form a chain: boolValue falls back to integerValue and that to doubleValue,
 * so text is parsed in one place. Each conversion handles markers first, which read as false, 0 or
 * empty text.
 */
#include "gantt/QXPanelValue.h"

#include <cstdlib>

bool QXPanelValue::boolValue() const {
    if (isMarker())
        return false;
    if (m_value.isBool())
        return m_value.boolValue();
    return integerValue() != 0;
}

int64_t QXPanelValue::integerValue() const {
    if (isMarker())
        return 0;
    if (m_value.isInteger())
        return m_value.integerValue();
    if (m_value.isBool())
        return m_value.boolValue() ? 1 : 0;
    // The cast drops the fraction, so "2.9" gives 2, and through boolValue "0.5" reads as false.
    return int64_t(doubleValue());
}

double QXPanelValue::doubleValue() const {
    if (isMarker())
        return 0;
    if (m_value.isReal())
        return m_value.realValue();
    if (m_value.isInteger())
        return double(m_value.integerValue());
    if (m_value.isBool())
        return m_value.boolValue() ? 1 : 0;
    if (m_value.isString())
        return std::strtod(m_value.stringValue().c_str(), nullptr);
    return 0;
}

std::string QXPanelValue::stringValue() const {
    if (isMarker() || m_value.isNull())
        return m_date ? m_date->description() : std::string();
    if (m_value.isString())
        return m_value.stringValue();
    if (m_value.isInteger())
        return std::to_string(m_value.integerValue());
    if (m_value.isBool())
        return m_value.boolValue() ? "1" : "0";
    if (m_value.isReal()) {
        std::string text = std::to_string(m_value.realValue());
        // std::to_string writes six decimals: 1.5 comes as "1.500000" and is cut to "1.5", while
        // 2.0 is cut to "2." and loses its point below.
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
    return {};
}

bool operator==(const QXPanelValue& a, const QXPanelValue& b) {
    if (a.m_marker != b.m_marker)
        return false;
    if (a.isMarker())
        return true;
    if (a.m_date.has_value() != b.m_date.has_value())
        return false;
    if (a.m_date && a.m_date->baseSeconds() != b.m_date->baseSeconds())
        return false;
    return a.m_value == b.m_value;
}
