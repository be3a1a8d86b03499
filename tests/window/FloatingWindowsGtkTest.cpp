// The windows that float over a document window (the legend, the overview, the statistics) in a real GTK window on
// a virtual X display under a window manager (run by run-under-xvfb.sh with PLEXMORA_WM=openbox), each shown by its
// keys.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXLegendInspector.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class FloatingWindowsGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // Whether the X server knows a shown window of that title.
    static bool titledWindowShown(const std::string& title) {
        bool found = false;
        testsupport::commandOutput("xdotool search --onlyvisible --name " + testsupport::shellQuoted("^" + title + "$"),
                                   &found);
        return found;
    }
};

} // namespace

// Ctrl+Shift+L shows the legend at the top-left corner of the map's work area, over the document, as the document
// window's child; the map keeps the keys.
TEST_F(FloatingWindowsGtkTest, TheLegendOpensAtTheTopLeftOfItsWindowsWorkArea) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(clickEmptyMap(*controller));
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+shift+l"));
    auto* legend = dynamic_cast<QXLegendInspector*>(controller->legendInspector());
    ASSERT_TRUE(legend);
    windowtest::SettledPoint still;
    std::optional<Point> legendTopLeft;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* shown = legend->legendWindow();
            legendTopLeft = shown && legend->isVisible()
                                ? still(gtk->screenPointOfWindowPoint(*shown, {0, shown->frame().height()}))
                                : std::nullopt;
            return legendTopLeft.has_value();
        },
        10))
        << "Ctrl+Shift+L did not show the legend";
    Window& shown = *legend->legendWindow();
    EXPECT_EQ(shown.parentWindow(), window.get());
    EXPECT_EQ(shown.title(), localizedString("Legend"));
    EXPECT_TRUE(titledWindowShown(localizedString("Legend")));

    auto area = controller->workAreaView();
    ASSERT_TRUE(area);
    const Rect visible = area->convertRectToView(area->visibleRect(), nullptr);
    auto corner = gtk->screenPointOfWindowPoint(*window, {visible.minX(), visible.maxY()});
    auto far = gtk->screenPointOfWindowPoint(*window, {visible.maxX(), visible.minY()});
    ASSERT_TRUE(corner && far);
    EXPECT_LE(std::abs(legendTopLeft->x - corner->x), 2) << legendTopLeft->x << " vs " << corner->x;
    EXPECT_LE(std::abs(legendTopLeft->y - corner->y), 2) << legendTopLeft->y << " vs " << corner->y;
    EXPECT_LE(legendTopLeft->x + shown.frame().width(), far->x + 1);
    EXPECT_LE(legendTopLeft->y + shown.frame().height(), far->y + 1);
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, 5)) << "the legend took the keys";
}

// The overview (Ctrl+Shift+O) and the statistics (Ctrl+Shift+I) come up as windows named by their titles.
TEST_F(FloatingWindowsGtkTest, TheOverviewAndTheStatisticsHaveTitles) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    const std::pair<const char*, const char*> shortcuts[] = {{"ctrl+shift+o", "Overview"},
                                                             {"ctrl+shift+i", "Statistics"}};
    for (const auto& [keys, title] : shortcuts) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(clickEmptyMap(*controller));
        ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window));
        ASSERT_TRUE(testsupport::xdotool(std::string("key --clearmodifiers ") + keys));
        const std::string name = localizedString(title);
        EXPECT_TRUE(gtk->runUntil([&] { return titledWindowShown(name); }, 10)) << "no window titled " << name;
    }
}

#endif
