/*
 * Holds a typed value whose type code and stored representation are kept separately. Setters write
 * both together, while convertToType may change only the code and leave the number as it was. The
 * getters therefore check the code first and then convert whatever representation they find, with
 * a missing value reading as zero. Text is parsed at conversion time by the scan helpers, except
 * for boolean text that is not recognised, which is kept and interpreted on reading.
 */
#include "winimport/QXWINComVariant.h"

#include "winimport/WinValueTypes.h"

#include "platform/foundation/Exception.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace {

std::string numberText(int64_t value) {
    return std::to_string(value);
}

std::string numberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The leading decimal integer of the text (blanks skipped, optional sign); none without digits.
std::optional<int64_t> scanInteger(const std::string& text) {
    size_t position = text.find_first_not_of(" \t\n\r\f\v");
    if (position == std::string::npos)
        return std::nullopt;
    const char* begin = text.c_str() + position;
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over here.
    if (*begin == '+')
        ++begin;
    int64_t value = 0;
    auto result = std::from_chars(begin, text.c_str() + text.size(), value);
    // A number too large for 64 bits is clamped to the nearest limit instead of being refused.
    // Trailing text is ignored, so "12ab" gives 12.
    if (result.ec == std::errc::result_out_of_range)
        return *begin == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> scanDouble(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading blanks itself and stops at the first character that does not fit, so
    // "3.5cm" gives 3.5. An end pointer that has not moved means no number was found.
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    return value;
}

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// above 127 can be in a plain char.
std::string lowercased(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The platform's reading of a text as a boolean: after blanks, a sign and zeros, "Y", "y", "T", "t" or a
// digit 1 to 9 is true.
bool textBoolValue(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos)
        return false;
    // One sign at most is skipped, then the zeros: "-05" reaches the 5 and is true, while "000"
    // runs out of characters and is false.
    if (text[i] == '+' || text[i] == '-')
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

// Marks the types that convertToType may exchange for one another by changing only the code.
// Booleans belong to them; strings and EMPTY do not.
bool QXWINComVariant::isNumericType(int32_t type) {
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

void QXWINComVariant::requireType(int32_t type) const {
    if (m_type != type)
        platform::assertionFailure("");
}

double QXWINComVariant::number() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&m_value))
        return *d;
    return 0;
}

int64_t QXWINComVariant::integer() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return *i;
    // A variant with an integer type can still hold a double, because conversion between numeric
    // types does not touch the value.
    if (auto* d = std::get_if<double>(&m_value))
        return saturatedInteger(*d);
    return 0;
}

int16_t QXWINComVariant::shortValue() const {
    requireType(VT_I2);
    // Narrowing happens here and not at conversion: 70000 set as I4 and converted to I2 is still
    // stored whole, and is read as 4464, which is 70000 - 65536.
    return static_cast<int16_t>(integer());
}

int32_t QXWINComVariant::intValue() const {
    requireType(VT_I4);
    return static_cast<int32_t>(integer());
}

float QXWINComVariant::floatValue() const {
    requireType(VT_R4);
    return static_cast<float>(number());
}

double QXWINComVariant::doubleValue() const {
    requireType(VT_R8);
    return number();
}

bool QXWINComVariant::boolValue() const {
    requireType(VT_BOOL);
    // Text is still present when conversion to BOOL met none of its known words. "Type" then reads
    // as true through its T, and "off" as false.
    if (auto* text = std::get_if<std::string>(&m_value))
        return textBoolValue(*text);
    return number() != 0;
}

uint16_t QXWINComVariant::unsignedShortValue() const {
    requireType(VT_UI2);
    return static_cast<uint16_t>(integer());
}

uint32_t QXWINComVariant::unsignedIntValue() const {
    requireType(VT_UI4);
    return static_cast<uint32_t>(integer());
}

std::optional<std::string> QXWINComVariant::stringValue() const {
    if (m_type != VT_BSTR)
        return std::nullopt;
    if (auto* text = std::get_if<std::string>(&m_value))
        return *text;
    // A variant converted from EMPTY to BSTR has the type but no text, and reads as an empty
    // string.
    return std::string();
}

void QXWINComVariant::setShortValue(int16_t value) {
    m_type = VT_I2;
    m_value = int64_t(value);
}

void QXWINComVariant::setIntValue(int32_t value) {
    m_type = VT_I4;
    m_value = int64_t(value);
}

void QXWINComVariant::setFloatValue(float value) {
    m_type = VT_R4;
    m_value = double(value);
}

void QXWINComVariant::setDoubleValue(double value) {
    m_type = VT_R8;
    m_value = value;
}

void QXWINComVariant::setBoolValue(bool value) {
    m_type = VT_BOOL;
    m_value = int64_t(value ? 1 : 0);
}

void QXWINComVariant::setUnsignedShortValue(uint16_t value) {
    m_type = VT_UI2;
    m_value = int64_t(value);
}

void QXWINComVariant::setUnsignedIntValue(uint32_t value) {
    m_type = VT_UI4;
    m_value = int64_t(value);
}

void QXWINComVariant::setStringValue(const std::string& value) {
    m_type = VT_BSTR;
    m_value = value;
}

bool QXWINComVariant::convertToType(int32_t type) {
    if (isNumericType(m_type)) {
        if (isNumericType(type)) {
            // Only the code changes, so 2.5 converted from R8 to I4 and back to R8 is 2.5 again.
            m_type = type;
            return true;
        }
        if (type == VT_EMPTY) {
            m_type = type;
            m_value = std::monostate();
            return true;
        }
        if (type == VT_BSTR) {
            // The stored representation, not the type code, decides the format. A variant that
            // came from EMPTY holds no number and is written as "0".
            if (auto* d = std::get_if<double>(&m_value))
                m_value = numberText(*d);
            else
                m_value = numberText(integer());
            m_type = type;
            return true;
        }
        return false;
    }
    // An empty variant accepts whatever code is asked for and still holds no value; the getters
    // then answer 0, false or an empty string.
    if (m_type == VT_EMPTY) {
        m_type = type;
        return true;
    }
    if (m_type != VT_BSTR)
        return false;
    // The copy is needed because m_value is overwritten below while the text is in use. The check
    // covers a BSTR without text, on which std::get would throw.
    const std::string text = std::get_if<std::string>(&m_value) ? std::get<std::string>(m_value) : std::string();
    switch (type) {
    case VT_EMPTY:
        m_value = std::monostate();
        break;
    case VT_I2:
    case VT_I4:
    case VT_UI2:
    case VT_UI4: {
        auto value = scanInteger(text);
        if (!value)
            return false;
        m_value = *value;
        break;
    }
    case VT_R4:
    case VT_R8: {
        auto value = scanDouble(text);
        if (!value)
            return false;
        m_value = *value;
        break;
    }
    case VT_BSTR:
        return true;
    case VT_BOOL: {
        // The comparison ignores case but wants the whole text, so "YES" matches and "yes " with a
        // blank does not.
        const std::string lower = lowercased(text);
        if (lower == "1" || lower == "yes" || lower == "true")
            m_value = int64_t(1);
        else if (lower == "0" || lower == "no" || lower == "false")
            m_value = int64_t(0);
        // Any other text stays, and is read as a boolean when asked.
        break;
    }
    default:
        return false;
    }
    // Reached only after a successful parse; the early returns above leave both the type and the
    // value as they were.
    m_type = type;
    return true;
}

// An integer 5 set as I4 gives "[type:I4; value:5]", and a new variant gives "[type:EMPTY;
// value:(null)]".
std::string QXWINComVariant::description() const {
    std::string value = "(null)";
    if (auto* i = std::get_if<int64_t>(&m_value))
        value = numberText(*i);
    else if (auto* d = std::get_if<double>(&m_value))
        value = numberText(*d);
    else if (auto* s = std::get_if<std::string>(&m_value))
        value = *s;
    return "[type:" + descriptionForType(m_type) + "; value:" + value + "]";
}

std::string QXWINComVariant::descriptionForType(int32_t type) {
    static const std::map<int32_t, const char*> names = {
        {0, "EMPTY"},
        {1, "NULL"},
        {2, "I2"},
        {3, "I4"},
        {4, "R4"},
        {5, "R8"},
        {6, "CY"},
        {7, "DATE"},
        {8, "BSTR"},
        {9, "DISPATCH"},
        {10, "ERROR"},
        {11, "BOOL"},
        {12, "VARIANT"},
        {13, "UNKNOWN"},
        {14, "DECIMAL"},
        {16, "I1"},
        {17, "UI1"},
        {18, "UI2"},
        {19, "UI4"},
        {20, "I8"},
        {21, "UI8"},
        {22, "INT"},
        {23, "UINT"},
        {24, "VOID"},
        {25, "HRESULT"},
        {26, "PTR"},
        {27, "SAFEARRAY"},
        {28, "CARRAY"},
        {29, "USERDEFINED"},
        {30, "LPSTR"},
        {31, "LPWSTR"},
        {36, "RECORD"},
        {37, "INT_PTR"},
        {38, "UINT_PTR"},
        {64, "FILETIME"},
        {65, "BLOB"},
        {66, "STREAM"},
        {67, "STORAGE"},
        {68, "STREAMED_OBJECT"},
        {69, "STORED_OBJECT"},
        {70, "BLOB_OBJECT"},
        {71, "CF"},
        {72, "CLSID"},
        {73, "VERSIONED_STREAM"},
        {4095, "BSTR_BLOB"},
        {4096, "VECTOR"},
        {8192, "ARRAY"},
        {16384, "BYREF"},
        {32768, "RESERVED"},
        {65535, "ILLEGAL"},
    };
    auto found = names.find(type);
    return found != names.end() ? found->second : "";
}
