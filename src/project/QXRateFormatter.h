#pragma once

#include <cstdint>
#include <string>

// Resource rates as text: the amount as a cost, and for a work resource a slash and the unit of the rate
// format ("100 €/h"). Rates are shown, never parsed.
class QXRateFormatter {
public:
    QXRateFormatter(int64_t rateFormat, int32_t type, std::string symbols, int32_t mode, int32_t decimals)
        : m_rateFormat(rateFormat), m_type(type), m_symbols(std::move(symbols)), m_mode(mode), m_decimals(decimals) {}

    static std::string stringForRate(double rate, int64_t rateFormat, int32_t type, const std::string& symbols,
                                     int32_t mode, int32_t decimals);
    std::string stringForObjectValue(double rate) const {
        return stringForRate(rate, m_rateFormat, m_type, m_symbols, m_mode, m_decimals);
    }
    // Not supported: logs "Not implemented" and answers false.
    bool getObjectValue(double* value, const std::string& text) const;

private:
    int64_t m_rateFormat;
    int32_t m_type;
    std::string m_symbols;
    int32_t m_mode;
    int32_t m_decimals;
};
