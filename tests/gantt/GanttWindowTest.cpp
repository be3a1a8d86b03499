// The chart in a real GTK window on a virtual X display (run by run-under-xvfb.sh): its bars show on screen where
// the chart lays them out, a real click selects a task, and a real wheel scrolls it sideways with its time scale.
#ifdef PLEXMORA_HAS_GTK

#include "GanttTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttScrollView.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

class GanttWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        Application::shared().setBackend(std::move(backend));
    }
    void TearDown() override {
        for (auto& window : Application::shared().windows())
            window->close();
        RunLoop::main().runUntilIdle();
        if (gtk)
            Application::shared().setBackend(nullptr);
    }
    std::optional<Point> onScreen(Window& window, Point inWindow) {
        return gtk->screenPointOfWindowPoint(window, inWindow);
    }
    GtkBackend* gtk = nullptr;
};

TEST_F(GanttWindowTest, TheChartShowsClicksAndScrollsInARealWindow) {
    GanttFixture f;
    for (int i = 0; i < 20; ++i)
        f.addTask("Task " + std::to_string(i), *at(2, 8).timeByIncreasingOnSeconds(2 * 86400 * i), 16);
    auto window = std::make_shared<Window>(Rect{0, 0, 640, 360}, Window::Titled);
    window->setTitle("Gantt chart");
    auto scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 640, 360});
    scroll->setHasHorizontalScroller(true);
    scroll->setHasVerticalScroller(true);
    window->contentView()->addSubview(scroll);
    scroll->setDocumentView(f.view);
    f.view->attachToDocument(f.document);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return onScreen(*window, {0, 0}).has_value() && f.view->isReloaded() && gtk->paintedFrames(*window) > 0;
        },
        10));

    // The second task's bar on screen: its light grey fill where the chart put it.
    auto* cell = f.view->cellAtRow(1);
    ASSERT_TRUE(cell);
    const Rect bar = f.view->convertBoundsForRow(cell->taskFrame(), 1);
    const Point barInWindow = f.view->convertPointToView({bar.midX(), bar.minY() + 1.5}, nullptr);
    // The capture's rows run from the top; window coordinates from the bottom.
    const int px = int(barInWindow.x), py = int(window->frame().size.height - barInWindow.y);
    auto lightness = [](const Color& c) { return (c.redComponent() + c.greenComponent() + c.blueComponent()) / 3; };
    window->display();
    ASSERT_TRUE(window->backingBitmap());
    if (std::getenv("GANTT_SHOT"))
        Image::encode(*window->backingBitmap(), Image::FileType::PNG).writeToFile(std::getenv("GANTT_SHOT"));
    EXPECT_NEAR(lightness(window->backingBitmap()->colorAtPixel(px, py)), 2.0 / 3, 0.08) << px << "," << py;
    std::shared_ptr<BitmapImageRep> shot;
    double seen = 0;
    gtk->runUntil(
        [&] {
            shot = gtk->captureContent(*window);
            if (!shot)
                return false;
            seen = lightness(shot->colorAtPixel(px, py));
            return std::abs(seen - 2.0 / 3) < 0.08;
        },
        10);
    EXPECT_NEAR(seen, 2.0 / 3, 0.08) << px << "," << py;

    // A real click on the bar selects its task.
    auto at = onScreen(*window, f.view->convertPointToView({bar.midX(), bar.midY()}, nullptr));
    ASSERT_TRUE(at);
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            const auto& selection = f.view->layoutContext()->selection();
            return selection && selection->lastNode().get() == f.view->itemAtRow(1);
        },
        5));

    // Real wheel turns to the right scroll the chart, and the time scale follows sideways only.
    ASSERT_TRUE(testsupport::xdotool("click --repeat 6 --delay 60 7"));
    EXPECT_TRUE(gtk->runUntil([&] { return scroll->contentView().bounds().origin.x > 0; }, 5));
    EXPECT_EQ(scroll->headerGanttClipView()->bounds().origin.x, scroll->contentView().bounds().origin.x);
    EXPECT_EQ(scroll->headerGanttClipView()->bounds().origin.y, 0);
    window->close();
}

} // namespace

#endif
