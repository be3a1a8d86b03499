#include "shell/QXSlavePanel.h"

#include "platform/UITestSupport.h"
#include "platform/ui/WindowController.h"

#include <gtest/gtest.h>

using platform::Rect;

namespace {

// A document window of 1014 by 810 at the origin: its work area is (0, 12, 1000, 800).
struct SlavePanelTest : ::testing::Test {
    void SetUp() override {
        parent = std::make_shared<platform::Window>(Rect{0, 0, 1014, 810}, platform::Window::Titled);
        controller = std::make_shared<platform::WindowController>(parent);
        panel = std::make_shared<QXSlavePanel>(Rect{100, 100, 200, 150}, platform::Window::Titled);
        panel->setMinSize({80, 60});
    }
    void TearDown() override {
        panel->setSlaveParentWindow(nullptr);
        uitest::closeAllWindows();
    }
    std::shared_ptr<platform::Window> parent;
    std::shared_ptr<platform::WindowController> controller;
    std::shared_ptr<QXSlavePanel> panel;
};

} // namespace

TEST_F(SlavePanelTest, FramesAreKeptInsideTheWorkAreaAndWithinTheLimits) {
    EXPECT_EQ(panel->slaveFrameForRect({-50, -50, 200, 150}, {0, 12, 1000, 800}).origin.x, -50); // not attached
    panel->setSlaveParentWindow(parent.get());
    const Rect area = panel->workAreaScreenRect();
    EXPECT_EQ(area, (Rect{0, 12, 1000, 800}));
    struct Case {
        const char* name;
        Rect frame;
        Rect expected;
    } cases[] = {
        {"inside", {100, 100, 200, 150}, {100, 100, 200, 150}},
        {"past the top right", {900, 750, 200, 150}, {800, 662, 200, 150}},
        {"past the bottom left", {-30, 0, 200, 150}, {0, 12, 200, 150}},
        {"larger than the area", {0, 0, 1200, 900}, {0, 12, 1000, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel->slaveFrameForRect(c.frame, area), c.expected);
    }
    // An area limit of a quarter: 600 by 500 becomes 600 by ceil(200000 / 600).
    panel->setSquareSize(0.25f);
    EXPECT_EQ(panel->slaveFrameForRect({0, 12, 600, 500}, area).height(), 334);
    panel->setSquareSize(0.05f);
    EXPECT_EQ(panel->squareSize(), 0.1f);
    panel->setSquareSize(1);
    // A relative limit of half the width.
    panel->setRelativeSize({0.5, 2});
    EXPECT_EQ(panel->relativeSize().height, 1);
    EXPECT_EQ(panel->slaveFrameForRect({0, 12, 700, 300}, area).width(), 500);
}

TEST_F(SlavePanelTest, APanelAgainstAnEdgeStaysThereWhenTheWindowGrows) {
    panel->setFrame({800, 300, 200, 150});
    panel->setSlaveParentWindow(parent.get());
    EXPECT_EQ(panel->flags() & QXSlavePanel::AllEdges, uint32_t(QXSlavePanel::Right));
    parent->setFrame({0, 0, 1214, 810});
    panel->slaveAdjustWindow();
    EXPECT_EQ(panel->frame().maxX(), 1200);
    // Moving away from the edge forgets it.
    panel->setFrame({500, 300, 200, 150});
    panel->slaveWindowDidMove();
    EXPECT_EQ(panel->flags() & QXSlavePanel::AllEdges, 0u);
}

TEST_F(SlavePanelTest, CornersResizeWithTheOppositeEdgeFixed) {
    panel->setSlaveParentWindow(parent.get());
    panel->setFrame({100, 100, 200, 150});
    // Corners are 14 points; a click 5 points from the right and bottom edges is in the bottom-right one.
    EXPECT_EQ(panel->resizeCornerAtPoint({195, 5}), uint32_t(QXSlavePanel::Bottom | QXSlavePanel::Right));
    EXPECT_EQ(panel->resizeCornerAtPoint({5, 145}), uint32_t(QXSlavePanel::Top | QXSlavePanel::Left));
    EXPECT_EQ(panel->resizeCornerAtPoint({100, 75}), 0u);
    // Dragging the top-left corner far right stops at the minimum width with the right edge in place.
    Rect resized = panel->resizedFrame(QXSlavePanel::Top | QXSlavePanel::Left, panel->frame(), 500, 0);
    EXPECT_EQ(resized.width(), 80);
    EXPECT_EQ(resized.maxX(), 300);
    // Dragging the bottom-right corner out of the work area ends at its edge.
    resized = panel->resizedFrame(QXSlavePanel::Bottom | QXSlavePanel::Right, panel->frame(), 2000, -500);
    EXPECT_EQ(resized.maxX(), 1000);
    EXPECT_EQ(resized.minY(), 12);
    EXPECT_EQ(resized.maxY(), 250);
}
