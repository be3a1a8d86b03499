#pragma once

#include <cstdint>
#include <string>

// The running system's version (OSVersion, read once): fills the numbers asked for and returns its text
// "major.minor.bugFix".
std::string versionOSMinorBugFix(int64_t* major = nullptr, int64_t* minor = nullptr, int64_t* bugFix = nullptr);

// The machine's hardware model: the firmware's product name, or the processor architecture when the firmware
// does not tell; read once.
std::string platformModel();

// The main screen's backing scale factor; 1 when it cannot tell.
double mainScreenScale();
