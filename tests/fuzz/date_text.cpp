// The date and duration text readers. The XML forms refuse malformed text with the exceptions they
// document; anything else escaping is a fault.
#include "FuzzSupport.h"
#include "platform/foundation/Exception.h"
#include "utilities/HSDateTime.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto date = HSDateTime::dateWithString(text))
        date->XMLDateTimeString();
    for (auto reader : {&HSDateTime::dateWithXMLTimeString, &HSDateTime::dateWithXMLDateString,
                        &HSDateTime::dateWithXMLDateTimeString}) {
        try {
            if (auto date = reader(text))
                date->XMLDateTimeString();
        } catch (const platform::Exception&) {
        }
    }
    HSDateTime::timeIntervalFromISO8601Duration(text);
    return 0;
}
