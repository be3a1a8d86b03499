#include "window/WindowTestSupport.h"

#include "inspectors/QXOverviewFramedView.h"
#include "inspectors/QXOverviewInspector.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "views/QXMindMapView.h"
#include "views/QXOverviewView.h"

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

// In layout mode 1 the navigator is the application's one floating panel: it follows the active window's map
// and moves it (a click outside the marked part centres the map on the clicked point). Without an application
// delegate to hand the panel's action to, the window's command only beeps.
TEST(QXOverviewWindowTest, ThePanelFormFollowsTheMapAndAClickCentresIt) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(1, "QXApplicationLayoutMode");
    OverviewWindow window;
    auto& controller = window.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    auto* map = mapView(controller);
    ASSERT_TRUE(map);
    map->setScaleFactor(4.0);
    platform::RunLoop::main().runUntilIdle();
    controller.performAction("toggleOverview:", nullptr);

    auto& overview = *QXOverviewInspector::sharedPanel();
    overview.setController(&controller);
    overview.show();
    platform::RunLoop::main().runUntilIdle();
    defaults.removeObjectForKey("QXApplicationLayoutMode");
    auto* view = overview.panelView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(overview.isVisible());
    EXPECT_TRUE(view->documentPreview());
    EXPECT_EQ(view->documentFrame(), map->overviewDocumentViewFrame());
    EXPECT_EQ(view->visibleFrame(), map->visibleRect());

    // A click (down and up at one point) near the preview's right edge, outside the marked part, scrolls the map
    // right and the marked part follows.
    const platform::Rect work = view->workFrame();
    const platform::Point corner = view->convertPointToView({work.maxX() - 2, work.midY()}, nullptr);
    auto& panel = *overview.window();
    platform::Application::shared().postEvent(
        platform::Event::mouseEvent(platform::EventType::LeftMouseUp, corner, 0, 0, &panel), false);
    panel.sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, corner, 0, 0, &panel));
    platform::RunLoop::main().runUntilIdle();
    const platform::Rect visible = map->visibleRect();
    EXPECT_GT(visible.midX(), view->documentFrame().midX());
    EXPECT_EQ(view->visibleFrame().origin, visible.origin);
    overview.hide();
    overview.setController(nullptr);
    defaults.removeObjectForKey("Window Frame QXOverviewWindow");
}
