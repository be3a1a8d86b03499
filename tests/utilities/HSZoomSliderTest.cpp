#include "ControlTestSupport.h"

#include "utilities/HSZoomSlider.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ControlGallery.h"

#include <cmath>

using namespace platform;
using controltest::ControlWindowTest;

namespace {

struct HSZoomSliderTest : ControlWindowTest {
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The track runs from x 58 to 258 in the window, at y 60.
        slider = add(std::make_shared<HSZoomSlider>(), {50, 50, 216, 20});
        slider->setMinValue(10);
        slider->setMaxValue(400);
        slider->setCentered(true);
        slider->setMinValue(10);
        slider->setMaxValue(400);
        slider->setDoubleValue(100);
        valueOfSender = [this](UserInterfaceItem*) { return slider->doubleValue(); };
    }
    double knob() const { return slider->Control::doubleValue(); }
    Point track(double fraction) const { return {58 + 200 * fraction, 60}; }
    std::shared_ptr<HSZoomSlider> slider;
};

TEST_F(HSZoomSliderTest, PositionsAndPercentagesMapBothWays) {
    const HSZoomSliderCell& cell = slider->zoomCell();
    const struct {
        double position;
        int64_t percent;
    } toPercent[] = {{0.5, 250},    {-0.5, 55}, {1, 400}, {-1, 10},   {0.0005, 100},
                     {-0.001, 100}, {3, 400},   {-7, 10}, {0.1, 130}, {NAN, 0}};
    for (const auto& c : toPercent)
        EXPECT_EQ(cell.percentFromValue(c.position), c.percent) << c.position;

    const struct {
        int64_t percent;
        double position;
    } toPosition[] = {{100, 0}, {400, 1}, {10, -1}, {1000, 1}, {5, -1}, {99, (99.0 - 10) / 90 - 1}, {250, 0.5}};
    for (const auto& c : toPosition)
        EXPECT_NEAR(cell.valueFromPercent(c.percent), c.position, 1e-12) << c.percent;
}

TEST_F(HSZoomSliderTest, CentredModeKeepsTheRealLimitsAndValue) {
    EXPECT_EQ(slider->Slider::minValue(), -1);
    EXPECT_EQ(slider->Slider::maxValue(), 1);
    EXPECT_EQ(slider->minValue(), 10);
    EXPECT_EQ(slider->maxValue(), 400);

    slider->setDoubleValue(200);
    EXPECT_EQ(slider->doubleValue(), 200);
    EXPECT_NEAR(knob(), 100.0 / 300, 1e-12);
    slider->setStringValue("55");
    EXPECT_NEAR(knob(), -0.5, 1e-12);
    slider->setObjectValue(PropertyValue(int64_t(400)));
    EXPECT_EQ(knob(), 1);

    slider->setCentered(false);
    EXPECT_EQ(slider->minValue(), 10);
    EXPECT_EQ(slider->maxValue(), 400);
    EXPECT_EQ(slider->doubleValue(), 400);
    slider->setDoubleValue(20);
    EXPECT_EQ(slider->doubleValue(), 20);
    EXPECT_EQ(slider->zoomCell().realValue(), 400); // plain values leave the real value alone

    // Back to centred: the knob rests in the middle, whatever the real value was.
    slider->setCentered(true);
    EXPECT_EQ(knob(), 0);
    EXPECT_EQ(slider->doubleValue(), 400);
}

TEST_F(HSZoomSliderTest, ClicksAndDragsChooseThePercentage) {
    const struct {
        const char* name;
        std::vector<double> path; // fractions of the track after the down; the last is the up
        double down;
        std::vector<double> sent;
    } cases[] = {
        {"click in the centre strip", {0.5}, 0.5, {100}},
        {"click beside the centre", {0.625}, 0.625, {175}},
        // A drag sends the percentage of where the knob was before it; the up sends where it ends.
        {"drag to three quarters", {0.6, 0.75, 0.75}, 0.5, {100, 160, 250}},
        {"drag to the left end", {0, 0}, 0.5, {100, 10}},
        {"drag back to the centre strip", {0.9, 0.5, 0.5}, 0.5, {100, 340, 100}},
    };
    for (const auto& c : cases) {
        slider->setDoubleValue(100);
        values.clear();
        std::vector<Event> events;
        for (size_t i = 0; i + 1 < c.path.size(); ++i)
            events.push_back(drag(track(c.path[i])));
        events.push_back(up(track(c.path.back())));
        press(track(c.down), events);
        EXPECT_EQ(values, c.sent) << c.name;
    }
}

TEST_F(HSZoomSliderTest, HoldingTheMouseStillRepeatsTheAction) {
    useSteppingClock(0.3);
    // Each poll reads the clock once: 0.3 s after the drag nothing happens, from 0.6 s the action repeats.
    press(track(0.75), {drag(track(0.75)), periodic(), periodic(), periodic(), up(track(0.75))});
    EXPECT_EQ(values, (std::vector<double>{250, 250, 250, 250}));

    // Beyond the end of the slider every poll sends the action at once.
    values.clear();
    press(track(0.5), {drag({300, 60}), periodic(), periodic(), up({300, 60})});
    EXPECT_EQ(values, (std::vector<double>{100, 400, 400, 400}));
}

TEST_F(HSZoomSliderTest, DrawsAGreyTrackWithAWhiteCentreMark) {
    slider->setDoubleValue(400); // the knob at the right end, clear of the centre
    EXPECT_TRUE(controltest::near(pixel(100, 60), Color::gray(0.5)));
    EXPECT_TRUE(controltest::near(pixel(157.5, 60), Color::whiteColor()));
    EXPECT_TRUE(controltest::near(pixel(157.5, 52), Color::whiteColor()));
    EXPECT_FALSE(controltest::near(pixel(100, 57), Color::gray(0.5))); // the track is 4 points high
    // The knob's face.
    EXPECT_TRUE(controltest::near(pixel(258, 60), controlLook::face(false, true)));

    // In the dark look the mark is not light, and still stands apart from the track.
    {
        uitest::LookScope dark(true);
        const Color mark = pixel(157.5, 60);
        EXPECT_LT(systemColor::luminance(mark), 0.35);
        EXPECT_GE(systemColor::contrast(mark, pixel(100, 60)), 3);
    }

    // Plain mode draws the ordinary slider: its filled part in the accent colour.
    slider->setCentered(false);
    EXPECT_TRUE(controltest::near(pixel(100, 60), controlLook::accent()));
}

} // namespace

TEST_F(HSZoomSliderTest, SpeaksItsValueAsAPercentage) {
    EXPECT_FALSE(slider->accessibilityIsIgnored());
    EXPECT_EQ(slider->accessibilityRoleValue(), AccessibilitySliderRole);
    const auto names = slider->accessibilityAttributeNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(AccessibilityValueAttribute)), 1);
    // Centred: the percentage; plain: the slider's own value, as a whole number.
    const struct {
        bool centered;
        double value;
        const char* spoken;
    } cases[] = {{true, 150, "150 %"}, {true, 100, "100 %"}, {true, 10, "10 %"}, {false, 42, "42 %"},
                 {false, 99.6, "100 %"}};
    for (const auto& c : cases) {
        slider->setCentered(c.centered);
        slider->setMinValue(10);
        slider->setMaxValue(400);
        slider->setDoubleValue(c.value);
        EXPECT_EQ(slider->accessibilityAttributeValue(AccessibilityValueAttribute).stringValue(), c.spoken)
            << c.value;
    }
    EXPECT_EQ(AccessibilityTreeDescription(slider.get()), "AXSlider [slider]\n");
}
