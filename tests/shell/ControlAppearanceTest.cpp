/*
 * Changes the shared look once, checks what the drawing functions then return and how many notices
 * were posted, and puts the look it found back.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ControlDrawing.h"

#include <gtest/gtest.h>

using namespace platform;

// The desktop's look reaches the controls' drawing: dark faces and text, the accent, the interface font; one
// notice per change, none for the same look again.
TEST(ControlAppearanceTest, DesktopLookReachesTheControls) {
    const auto original = controlLook::appearance();
    int notices = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(nullptr, controlLook::AppearanceDidChangeNotification,
                                                                 nullptr, [&](const Notification&) { ++notices; });
    // Read before the change, since the comparison below needs the face of the original look.
    const Color lightFace = controlLook::face(false, true);
    controlLook::Appearance dark;
    dark.dark = true;
    dark.accent = Color::rgb(0.9, 0.3, 0.1);
    dark.fontScale = 1.5;
    controlLook::setAppearance(dark);
    // An equal look again: the count must stay at 1, and the restore below makes it 2.
    controlLook::setAppearance(dark);
    EXPECT_EQ(notices, 1);
    EXPECT_LT(controlLook::face(false, true).whiteComponent(), lightFace.whiteComponent());
    EXPECT_GT(controlLook::text(true).whiteComponent(), 0.5);
    EXPECT_NEAR(controlLook::accent().redComponent(), 0.9, 1e-6);
    // 12 points times the font scale of 1.5 gives 18.
    EXPECT_NEAR(controlLook::labelFont(Font::systemFont(12)).pointSize(), 18, 1e-6);
    controlLook::setAppearance(original);
    EXPECT_EQ(notices, 2);
    EXPECT_NEAR(controlLook::labelFont(Font::systemFont(12)).pointSize(), 12, 1e-6);
    // The observer refers to a local counter, so it must go before the test returns.
    NotificationCenter::defaultCenter().removeObserverWithToken(token);
}
