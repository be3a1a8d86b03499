/*
 * Shows the year component times 1000, using the locale's format when there is one and "%lld"
 * otherwise. The format is taken apart by hand, so just rebuilt integer conversions reach
 * snprintf.
 */
#include "converter/QXGeologicalCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A locale format of the geological calendar: every integer conversion shows the value, through our
// own conversion text; anything else in the format is copied, never handed to printf.
std::string geological(const std::string& f, long long value) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < f.size() && std::strchr("-+ #0", f[j]))
            spec += f[j++];
        // The limit of 8 includes the percent sign and any flags.
        while (j < f.size() && f[j] >= '0' && f[j] <= '9' && spec.size() < 8)
            spec += f[j++];
        // Length letters are dropped because the value is passed as long long: "%5ld" becomes "%5"
        // and then "%5lld".
        while (j < f.size() && (f[j] == 'l' || f[j] == 'h' || f[j] == 'q'))
            ++j;
        if (j < f.size() && (f[j] == 'd' || f[j] == 'i')) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), value);
            out += buffer;
            i = j;
        } else {
            i = j < f.size() ? j : f.size();
        }
    }
    return out;
}

} // namespace

QX_CALENDAR_CLASS(QXGeologicalCalendar, "geological")

CLString* QXGeologicalCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    // Must precede the multiplication, since the undefined marker is not a year.
    if (c->year == CLUndefinedDateComponent)
        return CLString::string();
    CLString* f = _localeFormat(locale, "QXGeologicalCalendarFormat");
    // Widened before multiplying, so year 3000000 gives 3000000000 without overflowing an int.
    std::string text = geological(f ? cvt::text(f) : "%lld", static_cast<long long>(c->year) * 1000);
    return CLString::stringWithUTF8String(text.c_str());
}
