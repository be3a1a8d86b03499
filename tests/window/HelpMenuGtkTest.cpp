// The Help and Tools menus chosen from the menu bar of a real GTK window on a virtual X display under a window manager
// (run by run-under-xvfb.sh with PLEXMORA_WM=openbox).
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/QXPreferences.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

class HelpMenuGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // Opens a menu of the menu bar and chooses the item.
    bool choose(Window& window, const std::string& menu, const std::string& item) {
        return chooseOpenMenuEntry(window, menu) && chooseOpenMenuEntry(window, item);
    }
};

} // namespace

// Help > Plexmora Help opens the help book shipped with the program at its start through xdg-open, Keyboard
// Shortcuts at its shortcuts, and Online Support, without a support address, at its support part.
TEST_F(HelpMenuGtkTest, TheHelpItemsOpenTheHelpBookThroughXdgOpen) {
    testsupport::TemporaryFolder folder;
    windowtest::StandInOpener opener(folder.path().string());
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    const std::string book =
        "file://" + std::filesystem::absolute("resources/help/index.html").lexically_normal().string();
    const std::pair<const char*, const char*> items[] = {
        {"Plexmora Help", "#home"}, {"Keyboard Shortcuts", "#shortcuts"}, {"Online Support", "#support"}};
    std::string expected;
    for (const auto& [item, anchor] : items) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(choose(*window, "Help", item)) << "no enabled Help item";
        expected += book + anchor + "\n";
        EXPECT_TRUE(gtk->runUntil([&] { return opener.opened() == expected; }, uitest::hangBound))
            << "xdg-open was given:\n" << opener.opened();
    }
    ASSERT_TRUE(std::filesystem::is_regular_file("resources/help/index.html"));
}

// Help > Plexmora Help on a machine without xdg-open: an alert over the window says that nothing opens the help and
// why; Escape closes it and the keys are back in the map.
TEST_F(HelpMenuGtkTest, WithoutXdgOpenAnAlertSaysSo) {
    testsupport::TemporaryFolder folder;
    windowtest::StandInOpener noOpener(folder.path().string(), false);
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    windowtest::ShownAlert alert;
    windowtest::TimedSteps steps({windowtest::alertShown(*gtk, *window, alert),
                                  {"Escape pressed", [] { return testsupport::xdotool("key Escape"); }}});
    ASSERT_TRUE(choose(*window, "Help", "Plexmora Help"));
    ASSERT_TRUE(gtk->runUntil([&] { return steps.done() && !Application::shared().modalWindow(); }, uitest::hangBound))
        << "stopped at: " << steps.pending();
    EXPECT_TRUE(alert.placement);
    EXPECT_EQ(alert.message, localizedString("URLNotOpenedTitle"));
    EXPECT_EQ(alert.informative.find(localizedString("URLOpenerMissingMsg").substr(0, 20)), 0u) << alert.informative;
    EXPECT_NE(alert.informative.find("resources/help/index.html"), std::string::npos) << alert.informative;
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

// Tools > Word Suggestions, turned on while no source is active, shows the preferences' suggestion sources.
TEST_F(HelpMenuGtkTest, WordSuggestionsWithoutASourceOpensTheSources) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(false, "QXActiveSuggestions");
    auto& suggestions = QXSuggestionController::sharedInstance();
    std::vector<bool> enabled;
    for (const auto& source : suggestions.suggestionSources()) {
        enabled.push_back(source->enable());
        source->setEnable(false);
    }
    ASSERT_TRUE(suggestions.activeSuggessionSources().empty());
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    ASSERT_TRUE(choose(*controller->window(), "Tools", "Word Suggestions"));
    EXPECT_TRUE(gtk->runUntil(
        [] {
            auto* preferences = QXPreferences::sharedPreferences();
            return preferences && preferences->window()->isVisible() && preferences->selectedSection() == "suggestions";
        },
        10))
        << "the suggestion sources were not shown";
    EXPECT_TRUE(defaults.boolForKey("QXActiveSuggestions"));
    if (auto* preferences = QXPreferences::sharedPreferences())
        preferences->window()->close();
    defaults.setBoolForKey(false, "QXActiveSuggestions");
    for (size_t i = 0; i < enabled.size(); ++i)
        suggestions.suggestionSources()[i]->setEnable(enabled[i]);
}

#endif
