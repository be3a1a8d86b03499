// The Help and Tools menus chosen from the menu bar of a real GTK window on a virtual X display under a window manager
// (run by run-under-xvfb.sh with PLEXMORA_WM=openbox).
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/QXPreferences.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

class HelpMenuGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        windowtest::DocumentWindowGtkTest::SetUp();
        if (const char* path = std::getenv("PATH"))
            m_path = path;
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
        windowtest::DocumentWindowGtkTest::TearDown();
    }
    // A stand-in xdg-open first on the PATH that writes its arguments, one a line, to `record`.
    void recordOpenedAddresses(const std::string& folder, const std::string& record) {
        const std::string script = folder + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record
                              << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (folder + ":" + m_path).c_str(), 1);
    }
    // Opens a menu of the menu bar and chooses the item.
    bool choose(Window& window, const std::string& menu, const std::string& item) {
        return chooseOpenMenuEntry(window, menu) && chooseOpenMenuEntry(window, item);
    }
    static std::string contents(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string m_path;
};

} // namespace

// Help > Plexmora Help opens the help book shipped with the program at its start through xdg-open, Keyboard
// Shortcuts at its shortcuts, and Online Support, without a support address, at its support part.
TEST_F(HelpMenuGtkTest, TheHelpItemsOpenTheHelpBookThroughXdgOpen) {
    testsupport::TemporaryFolder folder;
    const std::string record = folder.file("opened.txt");
    recordOpenedAddresses(folder.path().string(), record);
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
        EXPECT_TRUE(gtk->runUntil([&] { return contents(record) == expected; }, 10))
            << "xdg-open was given:\n" << contents(record);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file("resources/help/index.html"));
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
