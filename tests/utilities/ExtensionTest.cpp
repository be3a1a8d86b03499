#include "utilities/Extension.h"
#include "utilities/NSWorkspaceEx.h"

#include "platform/graphics/Screen.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Extension, ScreenCoordinates) {
    EXPECT_EQ(zeroScreenHeight(), 1080);
    EXPECT_EQ(allScreensFrame(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(mainScreenScale(), 1);

    Screen::setScreens({Screen({0, 0, 1440, 900}, {0, 0, 1440, 875}, 2), Screen({1440, -100, 800, 600}, {}, 1)});
    EXPECT_EQ(zeroScreenHeight(), 900);
    EXPECT_EQ(allScreensFrame(), Rect(0, -100, 2240, 1000));
    EXPECT_EQ(convertFromCGCoordinatePoint({100, 50}), (Point{100, 850}));
    EXPECT_EQ(convertToCGCoordinatePoint({100, 50}), (Point{100, 850}));
    EXPECT_EQ(convertFromCGCoordinateRect({0, 0, 10, 100}), Rect(0, 800, 10, 100));
    EXPECT_EQ(convertToCGCoordinateRect({0, 0, 10, 100}), Rect(0, 800, 10, 100));
    EXPECT_EQ(mainScreenScale(), 2);

    Screen::setScreens({});
    EXPECT_EQ(zeroScreenHeight(), 0);
    EXPECT_EQ(Screen::mainScreen().frame(), Rect(0, 0, 1920, 1080));
    Screen::setScreens({Screen::headless()});
}
