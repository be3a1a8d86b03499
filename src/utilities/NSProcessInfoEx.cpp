#include "utilities/NSProcessInfoEx.h"

#include "platform/foundation/Format.h"

#include <cstdio>
#include <sys/utsname.h>

namespace {

// The leading "major.minor.patch" numbers of a release text; missing numbers are 0.
OperatingSystemVersion parseRelease(const char* release) {
    long long major = 0, minor = 0, patch = 0;
    if (std::sscanf(release, "%lld.%lld.%lld", &major, &minor, &patch) < 1)
        return OperatingSystemVersion{};
    return {major, minor, patch};
}

} // namespace

bool OperatingSystemVersion::isAtLeast(int64_t major, int64_t minor) const {
    return this->major > major || (this->major == major && this->minor >= minor);
}

std::string OperatingSystemVersion::text() const {
    return platform::format("%lld.%lld.%lld", static_cast<long long>(major), static_cast<long long>(minor),
                            static_cast<long long>(bugFix));
}

OperatingSystemVersion OSVersion() {
    static const OperatingSystemVersion version = [] {
        utsname names;
        return ::uname(&names) == 0 ? parseRelease(names.release) : OperatingSystemVersion{};
    }();
    return version;
}

OperatingSystemVersion platformFeatureVersion() {
    return {10, 15, 0};
}

bool sinceOSXVersion(int64_t major, int64_t minor) {
    return platformFeatureVersion().isAtLeast(major, minor);
}

bool isOSXVersion(int64_t major, int64_t minor) {
    return platformFeatureVersion().is(major, minor);
}

bool sinceOSX(double version) {
    return platformFeatureVersion().asFloat() >= version;
}

bool isOSX(double version) {
    return platformFeatureVersion().asFloat() == version;
}
