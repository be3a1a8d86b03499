#include "utilities/NSWorkspaceEx.h"

#include "utilities/NSProcessInfoEx.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Screen.h"

#include <sys/utsname.h>

std::string versionOSMinorBugFix(int64_t* major, int64_t* minor, int64_t* bugFix) {
    static const OperatingSystemVersion version = OSVersion();
    static const std::string text = version.text();
    if (major)
        *major = version.major;
    if (minor)
        *minor = version.minor;
    if (bugFix)
        *bugFix = version.bugFix;
    return text;
}

std::string platformModel() {
    static const std::string model = [] {
        std::string name = platform::Data::contentsOfFile("/sys/class/dmi/id/product_name").string();
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        if (!name.empty())
            return name;
        utsname names;
        return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
    }();
    return model;
}

double mainScreenScale() {
    double scale = platform::Screen::mainScreen().backingScaleFactor();
    return scale > 0 ? scale : 1;
}
