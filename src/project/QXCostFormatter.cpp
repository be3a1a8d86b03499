/*
 * Joins an amount and its currency symbol into one text, and reads such a text back by cutting the
 * symbol from the side where the mode puts it.
 */
#include "project/QXCostFormatter.h"

#include "platform/text/TextUtilities.h"
#include "project/QXTimeSpanFormatter.h"

#include <algorithm>

std::string QXCostFormatter::stringForCost(double cost, const std::string& symbols, int32_t mode, int32_t decimals) {
    // Decimals are forced into 0 to 20: -1 counts as 0, 25 as 20.
    const std::string number = QXTimeSpanFormatter::numberText(cost, std::clamp(decimals, 0, 20));
    const std::string gap = mode == 2 || mode == 3 ? " " : "";
    return symbolFirst(mode) ? symbols + gap + number : number + gap + symbols;
}

bool QXCostFormatter::getObjectValue(double* value, const std::string& text) const {
    if (!value)
        return false;
    // Outer blanks go first, or they would hide a symbol standing at the edge.
    std::string amount = platform::trimmedWhitespace(text);
    if (!m_symbols.empty()) {
        if (symbolFirst(m_mode) && amount.starts_with(m_symbols))
            amount.erase(0, m_symbols.size());
        else if (!symbolFirst(m_mode) && amount.ends_with(m_symbols))
            amount.erase(amount.size() - m_symbols.size());
    }
    *value = QXTimeSpanFormatter::scanNumber(amount).value_or(0);
    return true;
}
