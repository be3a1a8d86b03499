#include "utilities/QXFill.h"

#include "utilities/FillGradient.h"
#include "utilities/Hatch.h"

void fillTypeFillModeColor1Color2(const platform::BezierPath& path, int32_t type, int32_t mode,
                                  const platform::Color& color1, const platform::Color& color2) {
    if (type == 3) {
        if (mode >= 53 && mode <= 100)
            return;
        platform::Color pattern = mode <= 52 ? colorWithHatchForeColorBackColor(mode, color1, color2)
                                             : colorWithCustomHatchForeColorBackColor(mode, color1, color2);
        pattern.set();
        path.fill();
        return;
    }
    if (type == 2) {
        float angle = mode == 1 ? 270 : mode == 2 ? 315 : mode == 3 ? 225 : 0;
        fillGradientFromToAngle(path, color1, color2, angle);
        return;
    }
    color1.set();
    path.fill();
}
