// The date formatter's readers of typed dates in every calendar. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "utilities/HSDateTimeFormatter.h"

#include <string>

// Takes the bytes as one text through six readers of a formatter kept across inputs, then through
// the general reader once for each format type from 0 to 6. Parsed values and error texts are
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const HSDateTimeFormatter formatter;
    std::string error;
    formatter.parseCommonEraDate(text, &error);
    formatter.parseHistoricDate(text, &error);
    formatter.parseGeologicalDate(text, &error);
    formatter.parseWeeklyDate(text, &error);
    formatter.parseDailyDate(text, &error);
    formatter.parseTaskDate(text, &error);
    for (int32_t type = 0; type <= 6; ++type) {
        // A new formatter for each type, because the shared one is const and cannot take
        // setFormatType.
        HSDateTimeFormatter typed;
        typed.setFormatType(type);
        HSFormatterValue value;
        typed.getObjectValueForString(&value, text, &error);
    }
    return 0;
}
