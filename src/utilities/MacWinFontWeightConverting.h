#pragma once

#include <cstdint>

// Between the font weights of the Mac edition (0 to 15) and the Windows edition (0 to 1000 in hundreds).
int64_t windowsFontWieghtFromMac(int64_t weight);
int64_t macFontWieghtFromWindows(int64_t weight);
