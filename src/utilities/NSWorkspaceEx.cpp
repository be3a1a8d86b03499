#include "utilities/NSWorkspaceEx.h"

#include "platform/graphics/Screen.h"

double mainScreenScale() {
    double scale = platform::Screen::mainScreen().backingScaleFactor();
    return scale > 0 ? scale : 1;
}
