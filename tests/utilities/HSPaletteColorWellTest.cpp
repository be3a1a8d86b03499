/*
 * Tests a colour well with two segments: the left one opens a shared palette, the right one
 * switches colour choosing on and off. Clicks, drags and mouse moves are sent through a real
 * window, and the results are read from the well, the palette and a bound model that counts
 * writes. A chosen colour travels from the palette to the well as its delegate and on through the
 * binding to the model. Because the palette is shared, each fixture test closes it on leaving; the
 * last test paints the states without a window.
 */
#include "utilities/HSPaletteColorWell.h"

#include "AssertionReason.h"
#include "ViewPixels.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Pasteboard.h"
#include "utilities/ColorValue.h"
#include "utilities/HSColorPaneCell.h"
#include "utilities/HSColorPickerSegmentedCell.h"
#include "utilities/HSColorWell.h"
#include "utilities/HSMatrix.h"
#include "utilities/QXColorComparing.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

// A bound object that counts its writes.
struct Model : KeyValueCoding {
    std::map<std::string, PropertyValue> values;
    int writes = 0;
    PropertyValue valueForKeyPath(const std::string& keyPath) const override {
        // Uses find because operator[] would insert missing keys and cannot be called in a const
        // method; an unknown key gives an empty value.
        auto found = values.find(keyPath);
        return found == values.end() ? PropertyValue() : found->second;
    }
    void setValueForKeyPath(const PropertyValue& value, const std::string& keyPath) override {
        values[keyPath] = value;
        // Counts a write even when the value is unchanged, so a redundant write by the well cannot
        // go unnoticed.
        ++writes;
    }
};

class HSPaletteColorWellTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = uitest::makeTestWindow({200, 300, 300, 200});
        auto content = window->contentView();
        well = std::make_shared<HSPaletteColorWell>(Rect{20, 20, 200, 50});
        content->addSubview(well);
        window->makeKeyAndOrderFront();
    }
    // The shared palette outlives the test, so it is closed and the run loop drained while the
    // well, possibly still its delegate, exists.
    void TearDown() override {
        QXColorsGridController::sharedColorController().close();
        RunLoop::main().runUntilIdle();
        well->deactivate();
        uitest::closeAllWindows();
    }
    // A point of the well (its own y-up coordinates) in window coordinates.
    Point at(double x, double y) const { return well->convertPointToView({x, y}, nullptr); }

    std::shared_ptr<Window> window;
    std::shared_ptr<HSPaletteColorWell> well;
};

TEST_F(HSPaletteColorWellTest, FixedSizeSegmentsAndToolTips) {
    // The well was created with 200 x 50 but keeps only the origin; its size stays 68 x 22, also
    // after setFrameSize.
    EXPECT_EQ(well->frame(), (Rect{20, 20, 68, 22}));
    well->setFrameSize({10, 100});
    EXPECT_EQ(well->frame().size, (Size{68, 22}));
    well->setToolTip("Well");
    struct Case {
        Point point;
        // -1 means that no segment was hit. The left segment covers x 0 to 44 and the right one 45
        // to 67. The tool tip is looser than the hit test: at (30, 25) no segment is hit, yet the
        // left text is returned, and the well's own text appears at x 68.
        int64_t segment;
        std::string toolTip;
    } cases[] = {
        {{0, 5}, 0, "Click to choose a color."},
        {{44, 5}, 0, "Click to choose a color."},
        {{45, 5}, 1, "Click to show more colors or create your own."},
        {{67, 24}, 1, "Click to show more colors or create your own."},
        {{30, 25}, -1, "Click to choose a color."},
        {{68, 5}, -1, "Well"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(well->segmentedCell().segmentAtPoint(c.point), c.segment) << c.point.x << "," << c.point.y;
        EXPECT_EQ(well->stringForToolTip(c.point), c.toolTip) << c.point.x;
    }
}

TEST_F(HSPaletteColorWellTest, LeftSegmentOpensThePaletteAndWritesTheBinding) {
    auto model = std::make_shared<Model>();
    well->bindings().bind("value", {model, "color", nullptr, {}});
    auto& grid = QXColorsGridController::sharedColorController();
    auto& matrix = *grid.pane().matrix();

    // The second round picks the same swatch again, which must open and close the palette as
    // before but leave the model alone.
    for (int round = 0; round < 2; ++round) {
        uitest::click(*window, at(20, 11));
        ASSERT_TRUE(grid.isActive()) << round;
        EXPECT_EQ(grid.delegate(), well.get());
        EXPECT_FALSE(well->isActive());
        Rect swatch = matrix.cellFrameAtRowColumn(1, 1);
        // The swatch lies in the palette's own window, so the point is converted to that window
        // and the click is sent there, not to the well's window.
        uitest::click(*matrix.window(), matrix.convertPointToView({swatch.midX(), swatch.midY()}, nullptr));
        EXPECT_FALSE(grid.isActive());
        RunLoop::main().runUntilIdle();
    }
    // The colours are stored row by row, so the swatch at row 1, column 1 has index 1 x columns +
    // 1; with 10 columns that would be 11.
    EXPECT_EQ(RGBACommaString(well->color()), grid.pane().colors()[grid.pane().matrix()->numberOfColumns() + 1]);
    // The second choice of the same colour wrote nothing.
    EXPECT_EQ(model->writes, 1);
    // The model receives the colour in its string form, not as a colour object.
    EXPECT_EQ(model->values["color"], PropertyValue(stringWithColor(well->color())));

    EXPECT_EQ(assertionReason([&] { well->propagateValueForBinding(PropertyValue(), nullptr); }),
              "Invalid parameter not satisfying: binding != nil");
}

TEST_F(HSPaletteColorWellTest, RightSegmentTogglesAndActivates) {
    auto& grid = QXColorsGridController::sharedColorController();
    uitest::click(*window, at(20, 11));
    ASSERT_TRUE(grid.isActive());
    // The right segment closes the palette that this well opened and activates the well.
    uitest::click(*window, at(55, 11));
    EXPECT_FALSE(grid.isActive());
    EXPECT_TRUE(well->enableColorChoose());
    EXPECT_TRUE(well->isActive());
    EXPECT_EQ(well->segmentedCell().selectedSegment(), 1);
    uitest::click(*window, at(55, 11));
    EXPECT_FALSE(well->enableColorChoose());
    // The left segment deactivates it.
    uitest::click(*window, at(20, 11));
    EXPECT_FALSE(well->isActive());
    // Disabled, clicks do nothing.
    grid.close();
    RunLoop::main().runUntilIdle();
    well->setEnabled(false);
    // The palette was closed just before, so if it were active after this click, the disabled well
    // would have opened it.
    uitest::click(*window, at(20, 11));
    EXPECT_FALSE(grid.isActive());
}

TEST_F(HSPaletteColorWellTest, DroppedColoursAreTaken) {
    auto model = std::make_shared<Model>();
    well->bindings().bind("value", {model, "color", nullptr, {}});
    // A pasteboard with a unique name keeps the test off the pasteboards other code uses.
    auto pasteboard = Pasteboard::pasteboardWithUniqueName();
    pasteboard->declareTypes({HSColorPasteboardType}, nullptr);
    pasteboard->setStringForType(stringWithColor(Color::rgb(0.1, 0.7, 0.3)), HSColorPasteboardType);
    DraggingInfo info(*pasteboard, window.get(), at(30, 10), DragOperationCopy);
    // The move comes first, as in a real drag: the well answers with the operation it accepts, and
    // then the drop delivers the colour.
    EXPECT_EQ(window->dragMoved(info), uint64_t(DragOperationCopy));
    EXPECT_TRUE(window->dragDropped(info));
    EXPECT_EQ(stringWithColor(well->color()), stringWithColor(Color::rgb(0.1, 0.7, 0.3)));
    EXPECT_EQ(model->writes, 1);
}

TEST_F(HSPaletteColorWellTest, HoverShowsTheChevron) {
    well->setColor(Color::rgb(0.2, 0.6, 0.2));
    window->display();
    ASSERT_NE(well->segmentedCell().trackArea(), nullptr);
    auto chevronPixel = [&] {
        window->display();
        Point p = at(35, 11);
        // Window points count y from the bottom and bitmap rows from the top: in a window 200
        // high, y 169 is row 200 - 169 - 1 = 30.
        return window->backingBitmap()->colorAtPixel(int(p.x), int(window->frame().height() - p.y - 1));
    };
    EXPECT_TRUE(uitest::nearColor(chevronPixel(), Color::rgb(0.2, 0.6, 0.2)));
    auto& app = Application::shared();
    app.sendEvent(Event::mouseEvent(EventType::MouseMoved, at(30, 11), 0, 0, window.get()));
    EXPECT_TRUE(well->segmentedCell().mouseInside());
    Color inside = chevronPixel();
    EXPECT_FALSE(uitest::nearColor(inside, Color::rgb(0.2, 0.6, 0.2)));
    // At y 40 the pointer is above the well, which is 22 high, although x 60 is still within its
    // width.
    app.sendEvent(Event::mouseEvent(EventType::MouseMoved, at(60, 40), 0, 0, window.get()));
    EXPECT_FALSE(well->segmentedCell().mouseInside());
    EXPECT_TRUE(uitest::nearColor(chevronPixel(), Color::rgb(0.2, 0.6, 0.2)));
}

// Row i starts at y 4 + 26 x i in a flipped strip, so the wells begin at 4, 30, 56 and 82 and the
// plain one at 108. The pixels checked below are picked from these rows.
TEST(HSPaletteColorWellLook, StatesMatchTheReference) {
    uitest::closeAllWindows();
    auto strip = std::make_shared<View>(Rect{0, 0, 80, 5 * 26});
    strip->setFlipped(true);
    struct Look {
        Color color;
        bool enabled;
        bool active;
    } looks[] = {
        {Color::rgb(0.9, 0.2, 0.1), true, false},
        {Color::rgb(0.9, 0.2, 0.1, 0.5), true, false},
        {Color::rgb(0.1, 0.3, 0.9), true, true},
        {Color::rgb(0.1, 0.3, 0.9), false, false},
    };
    std::vector<std::shared_ptr<HSPaletteColorWell>> wells;
    for (size_t i = 0; i < std::size(looks); ++i) {
        auto well = std::make_shared<HSPaletteColorWell>(Rect{4, 4 + 26.0 * double(i), 0, 0});
        well->setColor(looks[i].color);
        well->setEnabled(looks[i].enabled);
        if (looks[i].active)
            well->activate(true);
        strip->addSubview(well);
        wells.push_back(well);
    }
    auto plain = std::make_shared<HSColorWell>(Rect{4, 4 + 26.0 * 4, 44, 20});
    plain->setColor(Color::rgb(0.9, 0.2, 0.1, 0.5));
    strip->addSubview(plain);
    auto bitmap = uitest::paintView(strip);
    EXPECT_LT(uitest::differenceFromReference(*bitmap, "ui/palettecolorwell.png"), 0.01);

    auto near = uitest::nearColor;
    EXPECT_TRUE(near(bitmap->colorAtPixel(20, 15), Color::rgb(0.9, 0.2, 0.1)));
    // Translucent: the swatch darkened by the transparency upper left, the colour over it lower right.
    EXPECT_TRUE(near(bitmap->colorAtPixel(10, 32), Color::rgb(0.45, 0.1, 0.05)));
    // Upper left, 0.5 x 0.9 = 0.45 is red over black. Here the colour lies over that darkened
    // swatch: 0.5 x 0.9 + 0.5 x 0.45 = 0.675.
    EXPECT_TRUE(near(bitmap->colorAtPixel(40, 46), Color::rgb(0.675, 0.15, 0.075)));
    // Active: the right segment highlighted.
    EXPECT_FALSE(near(bitmap->colorAtPixel(52, 57), Color::whiteColor()));
    // The same column in the first, inactive well, as a contrast to the highlight.
    EXPECT_TRUE(near(bitmap->colorAtPixel(52, 5), Color::whiteColor()));
    // Disabled: half opacity over white.
    EXPECT_TRUE(near(bitmap->colorAtPixel(20, 93), Color::rgb(0.55, 0.65, 0.95)));
    // The plain well: black upper left, white lower right, under the colour.
    EXPECT_TRUE(near(bitmap->colorAtPixel(9, 111), Color::rgb(0.45, 0.1, 0.05)));
    // Half of the colour plus half of white: 0.45 + 0.5 = 0.95 for red.
    EXPECT_TRUE(near(bitmap->colorAtPixel(40, 122), Color::rgb(0.95, 0.6, 0.55)));
    wells[2]->deactivate();
}

} // namespace
