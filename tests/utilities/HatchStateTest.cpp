#include "utilities/QXFill.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

using namespace platform;

// Making a hatch pattern draws into a bitmap of its own; the context being drawn keeps its saved states paired.
TEST(HatchStateTest, AHatchFillLeavesTheCurrentContextsStatesBalanced) {
    auto bitmap = BitmapImageRep::make(40, 40);
    auto graphics = Graphics::withBitmap(bitmap);
    Graphics::CurrentScope scope(*graphics);
    const AffineTransform before = graphics->currentTransform();
    for (int32_t pattern : {19, 7, 44}) {
        {
            Graphics::StateGuard guard(*graphics);
            graphics->translate(5, 7);
            fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 20, 20}), 3, pattern, Color::whiteColor(),
                                         Color::gray(0.5));
        }
        const AffineTransform after = graphics->currentTransform();
        EXPECT_EQ(after.tX, before.tX) << pattern;
        EXPECT_EQ(after.tY, before.tY) << pattern;
        EXPECT_EQ(Graphics::current(), graphics.get()) << pattern;
    }
}
