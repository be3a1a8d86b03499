#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Money amounts as text in the current locale, with a currency symbol placed by a mode: 0 symbol then number,
// 1 number then symbol, 2 symbol, space, number, 3 number, space, symbol; any other mode acts as 1.
class QXCostFormatter {
public:
    QXCostFormatter(std::string symbols, int32_t mode, int32_t decimals)
        : m_symbols(std::move(symbols)), m_mode(mode), m_decimals(decimals) {}

    static std::string stringForCost(double cost, const std::string& symbols, int32_t mode, int32_t decimals);
    std::string stringForObjectValue(double cost) const { return stringForCost(cost, m_symbols, m_mode, m_decimals); }
    // The amount of a typed text, its symbol taken off where the mode puts it; 0 when no number can be read.
    // False without a place for the value.
    bool getObjectValue(double* value, const std::string& text) const;

    const std::string& symbols() const { return m_symbols; }
    int32_t mode() const { return m_mode; }
    int32_t decimals() const { return m_decimals; }

    // Whether the mode puts the symbol first.
    static bool symbolFirst(int32_t mode) { return mode == 0 || mode == 2; }

private:
    std::string m_symbols;
    int32_t m_mode;
    int32_t m_decimals;
};
