#include "window/WindowTestSupport.h"

#include "inspectors/QXOverviewFramedView.h"
#include "inspectors/QXOverviewInspector.h"
#include "platform/ui/ScrollView.h"
#include "views/QXMindMapView.h"

namespace {

// A document window with its embedded overview, as the application registers it.
struct OverviewWindow {
    OverviewWindow() {
        QXWindowController::setOverviewMaker(
            [](QXWindowController& controller) { return QXOverviewInspector::overviewForWindow(controller); });
    }
    ~OverviewWindow() { QXWindowController::setOverviewMaker(nullptr); }
    windowtest::OpenWindow open;
    QXWindowController& controller = *open.controller;
};

QXMindMapView* mapView(QXWindowController& controller) {
    auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
    return scroll ? dynamic_cast<QXMindMapView*>(scroll->documentView()) : nullptr;
}

} // namespace

TEST(QXOverviewWindowTest, TheNavigatorFollowsTheMapOfTheWindowAndScrollsIt) {
    OverviewWindow window;
    auto& controller = window.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    auto* map = mapView(controller);
    ASSERT_TRUE(map);
    map->setScaleFactor(4.0); // a map larger than the window
    platform::RunLoop::main().runUntilIdle();

    controller.performAction("toggleOverview:", nullptr);
    platform::RunLoop::main().runUntilIdle();
    auto* overview = dynamic_cast<QXOverviewInspector*>(controller.overviewInspector());
    ASSERT_TRUE(overview);
    ASSERT_TRUE(overview->isVisible());
    auto* framed = overview->framedView();
    ASSERT_TRUE(framed);
    EXPECT_TRUE(framed->documentPreview());
    EXPECT_EQ(framed->documentFrame(), map->overviewDocumentViewFrame());
    EXPECT_EQ(framed->visibleFrame(), map->visibleRect());
    const platform::Rect host = controller.workAreaScreenRect();
    EXPECT_EQ(overview->window()->frame().maxX(), host.maxX());
    EXPECT_EQ(overview->window()->frame().maxY(), host.maxY());

    // Centring on the document's middle scrolls the map there.
    const platform::Rect document = framed->documentFrame();
    framed->visibleRectToPoint({document.midX(), document.midY()});
    platform::RunLoop::main().runUntilIdle();
    const platform::Rect visible = map->visibleRect();
    EXPECT_NEAR(visible.midX(), document.midX(), 1.0);
    EXPECT_NEAR(visible.midY(), document.midY(), 1.0);
    EXPECT_EQ(framed->visibleFrame().origin, visible.origin);

    // The outline hides it; the map brings it back.
    controller.switchToView(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(overview->isVisible());
    controller.switchToView(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(overview->isVisible());
    EXPECT_TRUE(framed->documentPreview());

    controller.performAction("toggleOverview:", nullptr);
    EXPECT_FALSE(overview->isVisible());
}
