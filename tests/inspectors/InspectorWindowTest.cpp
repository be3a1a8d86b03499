// The sidebar of a real document window on a virtual X display (run by run-under-xvfb.sh): a background colour
// chosen with real clicks in the map inspector repaints the map, and a real Ctrl+Z takes it back.
#ifdef PLEXMORA_HAS_GTK

#include "InspectorWindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXAdditionalFoldersController.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXMindMapInspector.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "views/QXMindMapView.h"
#include "window/QXWindowController.h"

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {

bool clickOnScreen(Point at) {
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at.x), int(at.y));
    return testsupport::xdotool(arguments);
}

double distance(const Color& a, const Color& b) {
    return std::abs(a.redComponent() - b.redComponent()) + std::abs(a.greenComponent() - b.greenComponent()) +
           std::abs(a.blueComponent() - b.blueComponent());
}

class InspectorWindowTest : public InspectorGtkTest {};

} // namespace

TEST_F(InspectorWindowTest, TheMapInspectorRepaintsTheMapAndCtrlZTakesTheColourBack) {
    testsupport::TemporaryFolder folder;
    QXWindowController* controller = openWelcomeCopy(folder);
    ASSERT_TRUE(controller);
    auto window = controller->window();
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    // The format inspector with the document selected: the map's colours.
    controller->setSelection(nullptr);
    controller->inspectorManager().setActiveInspectorType(2);
    auto& manager = dynamic_cast<QXInspectorManager&>(controller->inspectorManager());
    auto map = manager.inspectorOfClass<QXMindMapInspector>();
    ASSERT_TRUE(map);
    std::shared_ptr<ColorWell> well;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            well = std::dynamic_pointer_cast<ColorWell>(map->controlForKey("documentPageColor"));
            return well && well->window() == window.get() && !well->isHiddenOrHasHiddenAncestor() &&
                   gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value();
        },
        10));
    // The well is clicked where the window shows it.
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));

    // A point of the map's background: just inside the corner of the page the map view shows.
    auto* scroll = dynamic_cast<ScrollView*>(controller->documentView().get());
    ASSERT_TRUE(scroll);
    auto* mapView = dynamic_cast<QXMindMapView*>(scroll->documentView());
    ASSERT_TRUE(mapView);
    const Rect page = mapView->pageBounds().intersection(mapView->visibleRect());
    ASSERT_FALSE(page.isEmpty());
    const Point inWindow = mapView->convertPointToView({page.minX() + 4, page.minY() + 4}, nullptr);
    const int px = int(inWindow.x), py = int(window->frame().size.height - inWindow.y);
    // What the window painted in its own pass (nothing forces a display here).
    auto pixel = [&]() -> std::optional<Color> {
        auto painted = window->backingBitmap();
        if (!painted)
            return std::nullopt;
        return painted->colorAtPixel(px, py);
    };
    const auto before = controller->layoutContext()->documentPageColor().value_or(Color::whiteColor());
    std::optional<Color> seen;
    ASSERT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, before) < 0.06; }, 10))
        << "the background is not on screen where expected";

    // Real clicks: the well opens the colour panel, a swatch chooses the colour.
    auto wellCenter = gtk->screenPointOfWindowPoint(
        *window, well->convertPointToView({well->bounds().midX(), well->bounds().midY()}, nullptr));
    ASSERT_TRUE(wellCenter);
    ASSERT_TRUE(clickOnScreen(*wellCenter));
    EXPECT_TRUE(gtk->runUntil([&] { return well->isActive(); }, 5));
    auto& panel = ColorPanel::sharedColorPanel();
    ASSERT_TRUE(gtk->runUntil([&] { return panel.isVisible() && gtk->screenPointOfWindowPoint(panel, {0, 0}); }, 10));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, panel)) << "the colour panel did not settle on the screen";
    auto grid = panel.contentView()->subviews().front();
    const Rect swatches = grid->bounds();
    const Point swatch{swatches.minX() + swatches.width() * 4.5 / ColorPanel::SwatchColumns,
                       swatches.minY() + swatches.height() * 2.5 / ColorPanel::SwatchRows};
    auto swatchOnScreen = gtk->screenPointOfWindowPoint(panel, grid->convertPointToView(swatch, nullptr));
    ASSERT_TRUE(swatchOnScreen);
    ASSERT_TRUE(clickOnScreen(*swatchOnScreen));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto now = controller->layoutContext()->documentPageColor();
            return now && distance(*now, before) > 0.2;
        },
        10))
        << "the chosen colour did not reach the map";
    const Color chosen = *controller->layoutContext()->documentPageColor();
    EXPECT_LT(distance(chosen, panel.color().withAlpha(1)), 0.01);
    panel.orderOut();
    EXPECT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, chosen) < 0.06; }, 10))
        << "the map was not repainted";

    // Ctrl+Z in the document window takes the colour back, and the map shows it.
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto now = controller->layoutContext()->documentPageColor().value_or(Color::whiteColor());
            return distance(now, before) < 0.01;
        },
        10))
        << "Ctrl+Z did not undo the colour";
    EXPECT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, before) < 0.06; }, 10))
        << "the map was not repainted after undo";
    EXPECT_EQ(well->color(), controller->layoutContext()->documentPageColor().value_or(Color::whiteColor()));
}

// The additional folders sheet on a document window, closed with the close button of its title bar (the window
// manager's delete request) instead of Done: the document window takes input again and the sheet's controller and
// window are freed.
TEST_F(InspectorWindowTest, TheAdditionalFoldersSheetClosedFromItsTitleBarIsFreed) {
    testsupport::TemporaryFolder folder;
    QXWindowController* controller = openWelcomeCopy(folder);
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto folders = std::make_shared<QXAdditionalFoldersController>(*controller);
    std::weak_ptr<QXAdditionalFoldersController> held = folders;
    std::weak_ptr<Window> sheet = folders->window();
    folders->runModalSheet();
    folders.reset();
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto shown = sheet.lock();
            return shown && shown->isVisible() && gtk->screenPointOfWindowPoint(*shown, {0, 0}).has_value();
        },
        10))
        << "the sheet was not shown";
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(window->attachedSheet(), sheet.lock().get());

    ASSERT_TRUE(gtk->sendCloseRequest(*sheet.lock()));
    EXPECT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, 10)) << "the sheet still blocks";
    EXPECT_TRUE(gtk->runUntil([&] { return held.expired() && sheet.expired(); }, 10))
        << "the sheet's controller was kept";
}

#endif
