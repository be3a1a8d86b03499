#include "utilities/MacWinFontWeightConverting.h"

int64_t windowsFontWieghtFromMac(int64_t weight) {
    return weight < 10 ? weight * 100 : 900;
}

int64_t macFontWieghtFromWindows(int64_t weight) {
    return weight <= 900 ? weight / 100 : 15;
}
