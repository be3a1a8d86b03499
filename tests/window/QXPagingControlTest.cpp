#include "window/QXPagingControl.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ControlDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

double distance(const Color& a, const Color& b) {
    return std::abs(a.redComponent() - b.redComponent()) + std::abs(a.greenComponent() - b.greenComponent()) +
           std::abs(a.blueComponent() - b.blueComponent());
}

} // namespace

// Five pages, the third current: five dots side by side, the third in the selected colour, nothing between them.
TEST(QXPagingControlTest, DrawsADotPerPageTheCurrentOneSelected) {
    auto control = std::make_shared<QXPagingControl>(Rect{0, 0, 100, 20});
    control->setSegmentCount(5);
    for (int64_t i = 0; i < 5; ++i)
        control->setWidthForSegment(16, i);
    control->setSelectedSegment(2);
    Image picture = Image::withSize({100, 20}, true, [&](const Rect& r) {
        Color::whiteColor().setFill();
        BezierPath::fillRect(r);
        control->drawRect(r);
    });
    auto rep = picture.bestRepresentationForScale(1);
    ASSERT_TRUE(rep);
    const Color normal = controlLook::border(true), selected = controlLook::accent();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Color centre = rep->colorAtPixel(i * 16 + 8, 10);
        EXPECT_LT(distance(centre, i == 2 ? selected : normal), 0.05);
        // Outside the 6-point dot: the page shows.
        EXPECT_LT(distance(rep->colorAtPixel(i * 16 + 8, 3), Color::whiteColor()), 0.05);
        EXPECT_LT(distance(rep->colorAtPixel(i * 16 + 1, 10), Color::whiteColor()), 0.05);
    }
    // Past the last segment nothing is drawn.
    EXPECT_LT(distance(rep->colorAtPixel(90, 10), Color::whiteColor()), 0.05);
}
