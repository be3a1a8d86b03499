#include "ControlTestSupport.h"

#include "utilities/HSFlexibleSlider.h"

#include "platform/ui/ControlDrawing.h"

using namespace platform;
using controltest::ControlWindowTest;

namespace {

struct HSFlexibleSliderTest : ControlWindowTest {
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The track runs from x 58 to 258 in the window, at y 60.
        slider = add(std::make_shared<HSFlexibleSlider>(), {50, 50, 216, 20});
        valueOfSender = [this](UserInterfaceItem*) { return slider->doubleValue(); };
    }
    std::pair<double, double> visibleWindow() const { return {slider->Slider::minValue(), slider->Slider::maxValue()}; }
    Point track(double fraction) const { return {58 + 200 * fraction, 60}; }
    std::shared_ptr<HSFlexibleSlider> slider;
};

TEST_F(HSFlexibleSliderTest, TheVisibleWindowFollowsTheValue) {
    slider->setMinValue(0);
    slider->setMaxValue(1000);
    slider->setFlexible(true);
    EXPECT_EQ(slider->flexibleCell().visibleRangeValue(), 100);
    const struct {
        double value;
        std::pair<double, double> window;
    } cases[] = {{500, {450, 550}}, {0, {0, 100}},   {1000, {900, 1000}},
                 {123, {110, 211}}, {-50, {0, 100}}, {2000, {900, 1000}}};
    for (const auto& c : cases) {
        slider->setDoubleValue(c.value);
        EXPECT_EQ(visibleWindow(), c.window) << c.value;
        EXPECT_EQ(slider->minValue(), 0);
        EXPECT_EQ(slider->maxValue(), 1000);
    }
}

TEST_F(HSFlexibleSliderTest, FlexibleModeOnAndOffKeepsTheRealRange) {
    slider->setMinValue(-5000000);
    slider->setMaxValue(3000);
    slider->setDoubleValue(2000);
    slider->setFlexible(true);
    EXPECT_TRUE(slider->isFlexible());
    auto [low, high] = visibleWindow();
    EXPECT_LE(high - low, 101);
    EXPECT_LE(low, 2000);
    EXPECT_GE(high, 2000);
    EXPECT_EQ(slider->minValue(), -5000000);

    // Real limits set through the slider while flexible re-place the window.
    slider->setMaxValue(2500);
    EXPECT_EQ(slider->flexibleCell().realMaxValue(), 2500);
    EXPECT_LE(visibleWindow().second, 2500);

    slider->setFlexible(false);
    EXPECT_EQ(visibleWindow(), (std::pair<double, double>{-5000000, 2500}));
    EXPECT_EQ(slider->doubleValue(), 2000);
}

TEST_F(HSFlexibleSliderTest, DraggingMovesWithinTheWindowAndHoldingBeyondItKeepsGoing) {
    slider->setMinValue(0);
    slider->setMaxValue(1000);
    slider->setFlexible(true);
    slider->setDoubleValue(500);

    // A plain drag to the middle of the track: 450 .. 550 shows 500 there.
    press(track(0.5), {drag(track(0.75)), up(track(0.75))});
    EXPECT_EQ(values, (std::vector<double>{525, 525}));

    // Held to the right of the track, each poll moves the window and the value up to the real maximum.
    slider->setDoubleValue(500);
    values.clear();
    std::vector<Event> events{drag({300, 60})};
    for (int i = 0; i < 60; ++i)
        events.push_back(periodic());
    events.push_back(up({300, 60}));
    press(track(0.5), events);
    ASSERT_GT(values.size(), 10u);
    EXPECT_EQ(values[0], 550);
    EXPECT_EQ(values[1], 595);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    EXPECT_EQ(values.back(), 1000);
    EXPECT_EQ(slider->doubleValue(), 1000);
    EXPECT_EQ(visibleWindow(), (std::pair<double, double>{900, 1000}));
}

TEST_F(HSFlexibleSliderTest, TheTrackFadesTowardsBothEnds) {
    slider->setMinValue(0);
    slider->setMaxValue(1000);
    slider->setDoubleValue(500);
    Color plainLeft = pixel(62, 60);
    slider->setFlexible(true);
    Color background = window->backgroundColor();
    // Fades of floor(0.5 x 216 x 0.8) = 86 columns on each side: nearly clear at the ends, whole by the
    // middle, and the knob drawn unfaded.
    EXPECT_FALSE(controltest::near(plainLeft, background, 0.1));
    EXPECT_TRUE(controltest::near(pixel(62, 60), background, 0.12));
    EXPECT_TRUE(controltest::near(pixel(254, 60), background, 0.12));
    EXPECT_TRUE(controltest::near(pixel(140, 60), controlLook::accent(), 0.03));
    EXPECT_TRUE(controltest::near(pixel(158, 60), controlLook::face(false, true)));
}

} // namespace
