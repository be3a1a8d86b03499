#pragma once

#include <cstdint>
#include <string>

// A system version: major, minor and bug-fix numbers.
struct OperatingSystemVersion {
    int64_t major = 10;
    int64_t minor = 0;
    int64_t bugFix = 0;

    // A later major version, or the same major version with at least that minor version.
    bool isAtLeast(int64_t major, int64_t minor) const;
    bool is(int64_t major, int64_t minor) const { return this->major == major && this->minor == minor; }
    // major + minor / 10, the one-number form that sinceOSX and isOSX compare.
    double asFloat() const { return static_cast<double>(major) + static_cast<double>(minor) / 10; }
    // "major.minor.bugFix"
    std::string text() const;
};

// The running kernel's release as uname reports it ("6.1.0-13-amd64" gives 6.1.0), read once per process;
// 10.0.0 when it cannot be read.
OperatingSystemVersion OSVersion();

// The desktop-platform version that the feature tests below compare against. Those tests guard newer
// behaviour of the desktop platform, all of which the platform layer provides, so on Linux they answer for
// this fixed version rather than for the kernel, whose numbers are unrelated.
OperatingSystemVersion platformFeatureVersion();

bool sinceOSXVersion(int64_t major, int64_t minor);
bool isOSXVersion(int64_t major, int64_t minor);
bool sinceOSX(double version);
bool isOSX(double version);
