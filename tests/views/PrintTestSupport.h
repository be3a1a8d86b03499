#pragma once

#include "platform/ui/PrintInfo.h"

// Paper of a size with the same margin on every side.
inline platform::PrintInfo printPaper(platform::Size size, double margin) {
    platform::PrintInfo info;
    info.setPaperSize(size);
    info.setLeftMargin(margin);
    info.setRightMargin(margin);
    info.setTopMargin(margin);
    info.setBottomMargin(margin);
    return info;
}
