#include "views/QXPrintingView.h"

#include <gtest/gtest.h>

TEST(QXPrintingViewTest, AlignmentCodesPlaceBoxesOnThePoster) {
    struct Case {
        int32_t code;
        platform::Point origin;
    } cases[] = {{0, {0, 0}}, {11, {45, 90}}, {22, {90, 180}}, {2, {0, 180}}, {20, {90, 0}}, {33, {0, 0}}, {12, {45, 180}}};
    for (const auto& c : cases) {
        auto origin = QXAlignedOrigin(c.code, {10, 20}, {100, 200});
        EXPECT_EQ(origin.x, c.origin.x) << c.code;
        EXPECT_EQ(origin.y, c.origin.y) << c.code;
    }
}
