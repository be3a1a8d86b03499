/*
 * Tests a small text tag window placed beside rectangles of a view, from its title and size
 * through placement and hiding to its painted pixels. The two placement rules are called as plain
 * functions with made-up view and screen sizes; the other tests build tags and read back the state
 * of their windows. The tests share process-wide state, such as the default colour, the latest tag
 * and the main run loop's clock, so a test that changes the colour or the clock puts it back
 * before it ends.
 */
#include "utilities/HSInfoTag.h"

#include "AssertionReason.h"
#include "ViewPixels.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "utilities/HSInfoTagBgView.h"
#include "utilities/HSInfoTagWindow.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(HSInfoTag, TitleDefaultsFontAndColour) {
    HSInfoTag tag;
    EXPECT_EQ(tag.title(), "");
    EXPECT_TRUE(tag.attributedTitle().empty());

    TextAttributes red;
    red.foregroundColor = Color::rgb(1, 0, 0);
    tag.setAttributedTitle(AttributedString("Red text", red));
    EXPECT_TRUE(tag.attributedTitle().attributesAtIndex(0).foregroundColor.has_value());

    // None keeps the text, but the default style (no colour) is applied again.
    tag.setTitle(std::nullopt);
    EXPECT_EQ(tag.title(), "Red text");
    EXPECT_FALSE(tag.attributedTitle().attributesAtIndex(0).foregroundColor.has_value());
    EXPECT_EQ(tag.attributedTitle().attributesAtIndex(0).font->size, 10.0);

    // The default colour is static and shows up in the title set after it. The reset below keeps
    // blue out of tags made by later tests.
    HSInfoTag::setDefaultColor(Color::rgb(0, 0, 1));
    tag.setTitle("Blue");
    EXPECT_EQ(tag.attributedTitle().attributesAtIndex(0).foregroundColor, Color::rgb(0, 0, 1));
    HSInfoTag::setDefaultColor(std::nullopt);
}

TEST(HSInfoTag, SharedInstanceIsTheLatestTag) {
    HSInfoTag first;
    EXPECT_EQ(&HSInfoTag::sharedInstance(), &first);
    {
        // The inner tag takes over as the shared one, and its destruction does not hand that role
        // back to the first.
        HSInfoTag second;
        EXPECT_EQ(&HSInfoTag::sharedInstance(), &second);
    }
    // The latest one is gone: a new shared one is made.
    EXPECT_NE(&HSInfoTag::sharedInstance(), &first);
}

// The size is the wrapped text plus 8 in both directions, hence 8 x 8 for an empty tag. The text
// gets the maximum width less 8 but at least 20, so maxima of 5 and 28 both lay it out 20 wide.
TEST(HSInfoTag, ContentSizeGrowsByTheInsetAndWrapsAtTheWidth) {
    HSInfoTag tag;
    tag.setTitle("A fairly long line of text that has to wrap when it is narrow");
    Size wide = tag.contentSizeForMaxWidth(400);
    Size narrow = tag.contentSizeForMaxWidth(100);
    EXPECT_LE(narrow.width, 100);
    EXPECT_GT(narrow.height, wide.height);
    EXPECT_EQ(wide.width, std::ceil(wide.width));
    // Below 28 the container stays 20 wide.
    EXPECT_EQ(tag.contentSizeForMaxWidth(5), tag.contentSizeForMaxWidth(28));
    HSInfoTag empty;
    EXPECT_EQ(empty.contentSizeForMaxWidth(400), (Size{8, 8}));

    // The window follows the text and keeps its top edge.
    tag.showWithTopLeft(Point{300, 600});
    EXPECT_EQ(tag.size(), tag.contentSizeForMaxWidth(400));
    tag.sizeToWidth(100);
    // The width becomes exactly 100 here, while contentSizeForMaxWidth(100) may return less. Added
    // lines grow downwards from the fixed top edge.
    EXPECT_EQ(tag.size().width, 100);
    EXPECT_EQ(tag.tagWindow().frame().maxY(), 600);
    tag.hide();
}

TEST(HSInfoTag, AlignmentAgainstTheViewEdges) {
    // Flipped view 200 x 100; tag 50 x 20.
    struct Case {
        Rect rect;
        Size tag;
        // The top-left corner, with y growing downwards. In the third case the rectangle ends at
        // 95 and 95 + 20 passes 100, so the tag goes to 85 - 20 = 65; its x is 55 - 50 / 3, cut to
        // 38.
        Point expected;
    } cases[] = {
        {{10, 10, 20, 10}, {50, 20}, {10, 20}},   // fits below
        {{10, 10, 20, 10}, {250, 20}, {10, 20}},  // larger than the view: no clamping
        {{40, 85, 30, 10}, {50, 20}, {38, 65}},   // no room below: above, a third left of the centre
        {{40, 5, 30, 90}, {50, 20}, {40, 95}},    // nor above: back below, only clamped sideways
        {{180, 5, 30, 90}, {50, 20}, {150, 95}},  // ... to the right edge
        {{170, 10, 20, 10}, {50, 20}, {150, 20}}, // runs past the right edge
        {{-30, 10, 20, 10}, {50, 20}, {0, 20}},   // starts left of the view
    };
    for (const auto& c : cases)
        EXPECT_EQ(HSInfoTag::alignedTopLeft(c.rect, c.tag, {200, 100}), c.expected)
            << c.rect.origin.x << "," << c.rect.origin.y;
}

// Screen y grows upwards. A frame at 980 would end at 1030, so it moves to 1000 - 50 - 5 = 945;
// likewise 790 becomes 800 - 20 - 5 = 775. The left and bottom edges get no margin of 5.
TEST(HSInfoTag, WindowStaysOnItsScreen) {
    Rect screen{0, 0, 1000, 800};
    struct Case {
        Rect frame, expected;
    } cases[] = {
        {{100, 100, 50, 20}, {100, 100, 50, 20}},
        {{980, 100, 50, 20}, {945, 100, 50, 20}}, // 5 inside the right edge
        {{-20, -10, 50, 20}, {0, 0, 50, 20}},
        {{100, 790, 50, 20}, {100, 775, 50, 20}},     // and the top
        {{-20, 100, 1200, 20}, {-20, 100, 1200, 20}}, // wider than the screen: not moved sideways
    };
    for (const auto& c : cases)
        EXPECT_EQ(HSInfoTagWindow::frameKeptOnScreen(c.frame, screen), c.expected) << c.frame.origin.x;
}

TEST(HSInfoTag, PlacesBesideRectanglesOfAView) {
    auto window = uitest::makeTestWindow({100, 100, 400, 300});
    auto content = window->contentView();
    window->orderFront();

    HSInfoTag tag;
    tag.setTitle("Tip");
    Size s = tag.size();
    // Flipped content: view y 50 is window y 250, screen y 350.
    tag.showTaggedToTopRightOfRect({10, 50, 20, 10}, *content);
    EXPECT_EQ(tag.window(), window.get());
    // The rectangle's right edge is 10 + 20 in the view, 130 on the screen; the tag's top lies 1
    // below the rectangle's top at 350.
    EXPECT_EQ(tag.tagWindow().frame().origin.x, 130);
    EXPECT_EQ(tag.tagWindow().frame().maxY(), 349);
    tag.showTaggedToBelowOfRect({10, 50, 20, 10}, *content);
    // The rectangle's centre is at 10 + 10 + 100 = 120 on the screen. Its lower edge, view y 60,
    // is screen y 340, and the tag hangs 3 below that.
    EXPECT_EQ(tag.tagWindow().frame().origin.x, 120 - std::floor(s.width / 2));
    EXPECT_EQ(tag.tagWindow().frame().maxY(), 337);

    bool announced = false;
    auto token = NotificationCenter::defaultCenter().addObserver(nullptr, HSInfoTagWillHideNotification, &tag,
                                                                 [&](const Notification&) { announced = true; });
    tag.hide();
    NotificationCenter::defaultCenter().removeObserverWithToken(token);
    EXPECT_TRUE(announced);
    EXPECT_FALSE(tag.isVisible());
    EXPECT_EQ(tag.window(), nullptr);

    // Losing key status hides a shown tag.
    tag.showWithTopLeft(Point{300, 300});
    // The tag window must be key first, or the other window would take nothing from it.
    tag.tagWindow().makeKeyAndOrderFront();
    window->makeKeyAndOrderFront();
    EXPECT_FALSE(tag.isVisible());

    auto orphan = std::make_shared<View>(Rect{0, 0, 10, 10});
    EXPECT_EQ(assertionReason([&] {
                  tag.showWithTopLeft(Point{0, 0}, *orphan);
              }),
              "Invalid parameter not satisfying: [view window] != nil");
    EXPECT_EQ(assertionReason([&] { tag.setBorderColor(std::nullopt); }),
              "Invalid parameter not satisfying: color != nil");
    uitest::closeAllWindows();
}

TEST(HSInfoTag, FadesOutInTicksAndShowsAgainAtTheOldAlpha) {
    auto& loop = RunLoop::main();
    auto oldClock = loop.clock();
    auto clock = std::make_shared<ManualClock>(100);
    // The fade is timed by the run loop's clock, so it moves on only when the test advances that
    // clock. The loop is shared, so the old clock has to go back at the end.
    loop.setClock(clock);

    HSInfoTag tag;
    tag.setTitle("Fading");
    tag.showWithTopLeft(Point{100, 500});
    tag.tagWindow().setAlphaValue(0.5f);
    tag.hideWithFadeOutEffect();
    int ticks = 0;
    // The limit of 100 ticks ends the loop even if the fade never finishes.
    while (tag.isVisible() && ticks < 100) {
        clock->advance(0.01);
        loop.runUntilIdle();
        ++ticks;
    }
    EXPECT_EQ(ticks, 17);
    EXPECT_FALSE(tag.tagWindow().isFadingOut());
    EXPECT_FLOAT_EQ(tag.tagWindow().alphaValue(), 0.5f);

    // Showing while fading stops the fade at once.
    tag.showWithTopLeft(Point{100, 500});
    tag.hideWithFadeOutEffect();
    clock->advance(0.01);
    loop.runUntilIdle();
    EXPECT_TRUE(tag.tagWindow().isFadingOut());
    tag.showWithTopLeft(Point{100, 500});
    EXPECT_FALSE(tag.tagWindow().isFadingOut());
    EXPECT_FLOAT_EQ(tag.tagWindow().alphaValue(), 0.5f);
    tag.hide();
    loop.setClock(oldClock);
}

TEST(HSInfoTag, DrawsTintBorderAndText) {
    auto view = std::make_shared<HSInfoTagBgView>(Rect{0, 0, 30, 20});
    view->setTintColor(Color::rgb(1.0, 1.0, 0.7));
    auto plain = uitest::paintView(view);
    EXPECT_TRUE(uitest::nearColor(plain->colorAtPixel(0, 0), Color::rgb(1.0, 1.0, 0.7)));
    view->setBorderColor(Color::rgb(1, 0, 0));
    auto framed = uitest::paintView(view);
    // Half red over the tint gives (1, 0.5, 0.35). Since the tint's green is 1, a green below 0.9
    // is also accepted as a sign of the border.
    EXPECT_TRUE(uitest::nearColor(framed->colorAtPixel(15, 0), Color::rgb(1, 0.5, 0.35)) ||
                framed->colorAtPixel(15, 0).greenComponent() < 0.9);
    EXPECT_TRUE(uitest::nearColor(framed->colorAtPixel(15, 10), Color::rgb(1.0, 1.0, 0.7)));

    HSInfoTag tag;
    tag.setTitle("Tag");
    tag.showWithTopLeft(Point{100, 500});
    tag.tagWindow().display();
    EXPECT_LT(uitest::differenceFromReference(*tag.tagWindow().backingBitmap(), "ui/infotag.png"), 0.01);
    tag.hide();
}

} // namespace
