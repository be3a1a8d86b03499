#pragma once

#include "platform/ui/ColorWell.h"

// A plain colour well drawn over a black and white split, so a translucent colour shows its transparency,
// under the "fb_color_frame" image.
class HSColorWell : public platform::ColorWell {
public:
    using ColorWell::ColorWell;
    void drawRect(const platform::Rect& dirtyRect) override;
};
