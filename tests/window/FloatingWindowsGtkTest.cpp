// The windows that float over a document window (the legend, the overview, the statistics) in a real GTK window on
// a virtual X display under a window manager (run by run-under-xvfb.sh with PLEXMORA_WM=openbox), each shown by its
// keys.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXLegendInspector.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>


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

// Ctrl+Shift+L shows the legend over the document as the document window's child, named by its title; the map keeps
// the keys.
TEST_F(FloatingWindowsGtkTest, TheLegendIsTitled) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(clickEmptyMap(*controller));
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+shift+l"));
    auto* legend = dynamic_cast<QXLegendInspector*>(controller->legendInspector());
    ASSERT_TRUE(legend);
    const std::string title = localizedString("Legend");
    ASSERT_TRUE(gtk->runUntil([&] { return legend->isVisible() && titledWindowShown(title); }, uitest::hangBound))
        << "Ctrl+Shift+L did not show a window titled " << title;
    EXPECT_EQ(legend->legendWindow()->parentWindow(), window.get());
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the legend took the keys";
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
        EXPECT_TRUE(gtk->runUntil([&] { return titledWindowShown(name); }, uitest::hangBound)) << "no window titled " << name;
    }
}

#endif
