// The sidebar of a real document window on a virtual X display under a window manager (run by run-under-xvfb.sh with
// PLEXMORA_WM=openbox): a background colour chosen with real clicks in the map inspector repaints the map, and a real
// Ctrl+Z takes it back; a sheet closed from its title bar is freed.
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
    // A click on the map away from its branches, then the format inspector from its toolbar segment: the map's
    // colours.
    ASSERT_TRUE(clickEmptyMap(*controller)) << "a click on the empty map left a branch selected";
    ASSERT_TRUE(showInspectorSegment(*controller, 1)) << "the toolbar did not show the format inspector";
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
    ASSERT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, before) < 0.06; }, uitest::hangBound))
        << "the background is not on screen where expected";

    // Real clicks: the well opens the colour panel, a swatch chooses the colour.
    auto wellCenter = gtk->screenPointOfWindowPoint(
        *window, well->convertPointToView({well->bounds().midX(), well->bounds().midY()}, nullptr));
    ASSERT_TRUE(wellCenter);
    ASSERT_TRUE(clickOnScreen(*wellCenter));
    EXPECT_TRUE(gtk->runUntil([&] { return well->isActive(); }, uitest::hangBound));
    auto& panel = ColorPanel::sharedColorPanel();
    ASSERT_TRUE(gtk->runUntil([&] { return panel.isVisible() && gtk->screenPointOfWindowPoint(panel, {0, 0}); }, uitest::hangBound));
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
    EXPECT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, chosen) < 0.06; }, uitest::hangBound))
        << "the map was not repainted";

    // A click on the map gives the document window the keys back, the colour panel left open; Ctrl+Z there takes the
    // colour back, and the map shows it.
    ASSERT_TRUE(clickEmptyMap(*controller));
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()))
        << "the click on the map did not give the document window the keys";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto now = controller->layoutContext()->documentPageColor().value_or(Color::whiteColor());
            return distance(now, before) < 0.01;
        },
        10))
        << "Ctrl+Z did not undo the colour";
    EXPECT_TRUE(gtk->runUntil([&] { return (seen = pixel()) && distance(*seen, before) < 0.06; }, uitest::hangBound))
        << "the map was not repainted after undo";
    EXPECT_EQ(well->color(), controller->layoutContext()->documentPageColor().value_or(Color::whiteColor()));
}

// The additional folders sheet from the menu bar, closed with a click on the close button the window manager draws in
// its title bar instead of Done: the document window takes input again and the sheet opens again from the menu;
// once the map's window is closed with Ctrl+W, the sheet's controller and window are freed.
TEST_F(InspectorWindowTest, TheAdditionalFoldersSheetClosedFromItsTitleBarIsFreed) {
    testsupport::TemporaryFolder folder;
    QXWindowController* controller = openWelcomeCopy(folder);
    ASSERT_TRUE(controller);
    std::weak_ptr<Window> window = controller->window();
    std::weak_ptr<Window> sheet;
    std::weak_ptr<WindowController> held;
    for (const char* pass : {"first", "again"}) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(choose(*window.lock(), {"File", "Additional Folders..."}));
        ASSERT_TRUE(gtk->runUntil(
            [&] {
                auto* shown = window.lock()->attachedSheet();
                if (!shown || !dynamic_cast<QXAdditionalFoldersController*>(shown->windowController()))
                    return false;
                sheet = shown->shared_from_this();
                held = shown->windowController()->shared_from_this();
                return true;
            },
            10))
            << "File > Additional Folders... opened no sheet";
        ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet.lock()));
        ASSERT_TRUE(windowtest::clickTitleBarCloseButton(*gtk, *sheet.lock()));
        ASSERT_TRUE(gtk->runUntil([&] { return window.lock()->attachedSheet() == nullptr; }, uitest::hangBound))
            << "the sheet still blocks";
        ASSERT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
    }

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+w"));
    ASSERT_TRUE(gtk->runUntil([&] { return window.expired(); }, uitest::hangBound)) << "Ctrl+W did not close the map's window";
    EXPECT_TRUE(gtk->runUntil([&] { return held.expired() && sheet.expired(); }, uitest::hangBound))
        << "the sheet's controller was kept";
}

#endif
