/*
 * Drives the preferences and about windows through their controllers and checks that settings
 * travel both ways between UserDefaults and the controls. The defaults are one object for the
 * whole process and the preferences window is reused from test to test, so the fixture clears keys
 * and returns to the first section after each test. Modal windows are answered by a responder that
 * is installed on the shared Application before the action that opens them and removed right after
 * it. A setting changed outside the window reaches its controls in a pass of the main run loop.
 */
#include "shell/ShellTestSupport.h"

#include "platform/UITestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "plexmora/Version.h"
#include "shell/QXAboutController.h"
#include "shell/QXAppController.h"
#include "shell/QXPreferences.h"
#include "shell/QXSuggestionSourcesTable.h"
#include "shell/QXTemplateController.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"

using shelltest::TemporaryHome;

namespace {

struct PreferencesWindowTest : TemporaryHome {
    void SetUp() override {
        // The base fixture is set up first here and torn down last below, so that initialize() and
        // the clean-up of the defaults both run inside its surroundings.
        TemporaryHome::SetUp();
        QXAppController::initialize();
    }
    void TearDown() override {
        // The one preferences window opens on the section shown last: the next test starts on the first.
        QXPreferences::showPreferencesSection("general");
        uitest::closeAllWindows();
        // Values left under these keys would still be there for the next test. A test that stores
        // something under another key has to remove it itself.
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        for (const char* key : {"QXShowTemplateChooserOnStart", "QXProjectHoursPerWeek", "QXUserCustomStylesFolder"})
            defaults.removeObjectForKey(key);
        TemporaryHome::TearDown();
    }
    platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
};

} // namespace

TEST_F(PreferencesWindowTest, DefaultsComeFromTheBundleAndResetReturnsToThem) {
    EXPECT_EQ(QXPreferences::hoursPerDay(), 8.0f);
    EXPECT_TRUE(defaults().boolForKey("QXShowTemplateChooserOnStart"));
    EXPECT_EQ(QXPreferences::showTemplateIndex(), 1);
    // Currency placements with two decimals.
    defaults().setObjectForKey(platform::PropertyValue("EUR"), "QXCurrencySymbol");
    // The symbol goes before and then after the number, first without and then with a space. The
    // order is part of the check.
    EXPECT_EQ(QXPreferences::currencyPlacements(),
              (std::vector<std::string>{"EUR1.00", "1.00EUR", "EUR 1.00", "1.00 EUR"}));

    // The index is kept as a flag with the opposite sense to the start-up setting: 0 stores false
    // under QXDontShowTemplateChooser and 1 stores true.
    QXPreferences::setShowTemplateIndex(0);
    EXPECT_FALSE(defaults().boolForKey("QXDontShowTemplateChooser"));
    QXPreferences::setShowTemplateIndex(1);
    EXPECT_TRUE(defaults().boolForKey("QXDontShowTemplateChooser"));
    QXPreferences::setHoursPerDay(6);
    defaults().setBoolForKey(false, "QXShowTemplateChooserOnStart");

    auto& preferences = QXPreferences::showPreferences();
    // By now the store holds 6 hours, EUR and a chooser switched off. The reset has to bring back
    // the bundle's values in the store and, without a run loop pass in between, in the controls of
    // the open window.
    preferences.resetPreferences();
    EXPECT_EQ(QXPreferences::hoursPerDay(), 8.0f);
    EXPECT_TRUE(defaults().objectForKey("QXCurrencySymbol").isNull());
    // The stored symbol is gone, yet the getter still answers with something: it has a fallback
    // behind the key.
    EXPECT_FALSE(QXPreferences::currencySymbol().empty());
    EXPECT_TRUE(defaults().boolForKey("QXShowTemplateChooserOnStart"));
    // The field shows a whole number of hours without decimals, so 8.0f reads "8".
    EXPECT_EQ(preferences.hoursPerDayField().stringValue(), "8");
    EXPECT_EQ(preferences.checkBoxForKey("QXShowTemplateChooserOnStart")->state(), platform::ControlStateValue::On);
}

TEST_F(PreferencesWindowTest, TheWindowChangesSettingsAndFollowsThem) {
    auto& preferences = QXPreferences::showPreferences();
    auto window = preferences.window();
    ASSERT_TRUE(window->isVisible());
    auto* convert = preferences.checkBoxForKey("QXConvertTimelineScale");
    ASSERT_TRUE(convert);
    // A check box is looked up by its defaults key, and its title can read quite differently from
    // that key.
    EXPECT_EQ(convert->title(), "Open templates as Task Management");
    auto* box = preferences.checkBoxForKey("QXShowTemplateChooserOnStart");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->state(), platform::ControlStateValue::On);
    // The click goes to the window at the box's centre instead of calling the box, so hit testing
    // and the box's action are covered along with the store.
    uitest::click(*window, uitest::centerOf(*box));
    EXPECT_FALSE(defaults().boolForKey("QXShowTemplateChooserOnStart"));

    // A change made elsewhere shows in the window after the next pass.
    defaults().setBoolForKey(true, "QXShowTemplateChooserOnStart");
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(box->state(), platform::ControlStateValue::On);

    // Hours typed in the field are stored; nonsense keeps the old value.
    preferences.selectSection("project");
    auto& hours = preferences.hoursPerDayField();
    hours.setStringValue("7.5");
    // Setting the string only fills the field in. Sending the action plays the part of the user
    // finishing the entry.
    hours.sendAction();
    EXPECT_EQ(QXPreferences::hoursPerDay(), 7.5f);
    hours.setStringValue("lots");
    hours.sendAction();
    EXPECT_EQ(QXPreferences::hoursPerDay(), 7.5f);
    // TearDown does not remove this key, so the 7.5 hours would otherwise stay for later tests.
    defaults().removeObjectForKey("QXProjectHoursPerDay");

    // The styles folder button asks for a folder and the field shows it.
    preferences.selectSection("folders");
    const std::string chosen = path("Styles here");
    std::filesystem::create_directories(chosen);
    platform::Application::shared().setModalResponder([&](platform::Window& shown) -> std::optional<int64_t> {
        auto* panel = dynamic_cast<platform::OpenPanel*>(&shown);
        // Only an open panel that takes folders and refuses files is answered with the chosen
        // path. Anything else is cancelled, and the checks on the stored folder then fail.
        if (!panel || !panel->canChooseDirectories() || panel->canChooseFiles())
            return platform::ModalResponseCancel;
        panel->setURLs({chosen});
        return platform::ModalResponseOK;
    });
    // The tag tells action() which button is meant, and the same tag finds the matching field and
    // panel title below.
    preferences.action(QXPreferences::StylesFolderTag);
    platform::Application::shared().setModalResponder(nullptr);
    EXPECT_EQ(QXPreferences::userStylesFolder(), chosen);
    EXPECT_EQ(preferences.folderField(QXPreferences::StylesFolderTag).stringValue(), chosen);
    EXPECT_EQ(QXPreferences::objectForKeyTag("panel title", QXPreferences::AudioNotesFolderTag),
              "Choose User's Audio Notes Folder");

    // The default-template button shows the chooser as a sheet in its default-template form.
    preferences.selectSection("general");
    preferences.action(QXPreferences::DefaultTemplateTag);
    // The controller exists once the button has been used. It is dereferenced in the next lines,
    // hence the assertion.
    ASSERT_TRUE(preferences.templateController());
    EXPECT_EQ(preferences.templateController()->mode(), 1);
    EXPECT_EQ(window->attachedSheet(), preferences.templateController()->window().get());
    preferences.templateController()->buttonAction(QXTemplateController::CancelTag);
    EXPECT_FALSE(window->attachedSheet());
}

TEST_F(PreferencesWindowTest, TheAboutWindowShowsTheVersionAndGrowsForALongCopyright) {
    auto about = std::make_shared<QXAboutController>();
    about->show();
    auto window = about->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(about->nameField().stringValue(), "Plexmora");
    // The field may hold more than the bare version, so the version is searched for and not
    // compared as a whole.
    EXPECT_NE(about->versionField().stringValue().find(PLEXMORA_VERSION), std::string::npos);
    const double height = window->frame().height();
    // At least the standard height, not exactly that: the window may already have grown for the
    // text it opened with. This first height is the base for both comparisons below.
    EXPECT_GE(height, QXAboutController::Height);
    // A short text never shrinks the window; a long one grows it by its extra height only.
    about->copyrightField().setStringValue("(c)");
    about->adjustWindowSize();
    EXPECT_EQ(window->frame().height(), height);
    std::string text;
    for (int line = 0; line < 8; ++line)
        text += "A line of the copyright text\n";
    about->copyrightField().setStringValue(text);
    about->adjustWindowSize();
    // Eight lines have to add more than 60 to the height, which is over 7.5 a line. The width must
    // not follow.
    EXPECT_GT(window->frame().height(), height + 60);
    EXPECT_EQ(window->frame().width(), QXAboutController::Width);
}

// The suggestions section: the built-in source can be neither removed nor edited; a source added with no row
// selected is appended, selected and opened in its editor, and stays when the editor is cancelled; a click in
// the check column flips it; Reset reads the list again from the defaults.
TEST_F(PreferencesWindowTest, SuggestionSourcesAreAddedToggledAndRemovedInTheirSection) {
    auto& controller = QXSuggestionController::sharedInstance();
    // The suggestion controller is shared as well. Reading its list anew gives a start that does
    // not depend on sources added in memory before.
    controller.reload();
    auto& preferences = QXPreferences::showPreferencesSection("suggestions");
    EXPECT_EQ(preferences.selectedSection(), "suggestions");
    auto window = preferences.window();
    auto& table = preferences.suggestionTable();
    // The count is taken and not assumed. Rows start at 0, so it is also the row of the first
    // appended source: with three sources present, the new one is row 3.
    const size_t builtIn = controller.suggestionSources().size();
    ASSERT_EQ(table.numberOfRows(), int64_t(builtIn));
    table.selectRowIndexes({0}, false);
    EXPECT_FALSE(preferences.removeSuggestionButton().isEnabled());
    EXPECT_FALSE(preferences.editSuggestionButton().isEnabled());
    // Row 0 is still selected from the check above, and the case to test is adding without a
    // selection.
    table.deselectAll();

    int editors = 0;
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        // Counts the editors opened. The 0 cancels the editor, and the source must be there
        // afterwards all the same.
        ++editors;
        return 0;
    });
    auto& add = preferences.addSuggestionPopUp();
    add.selectItemAtIndex(2);
    add.sendAction();
    platform::Application::shared().setModalResponder(nullptr);
    EXPECT_EQ(editors, 1);
    ASSERT_EQ(controller.suggestionSources().size(), builtIn + 1);
    EXPECT_EQ(table.selectedRow(), int64_t(builtIn));
    // Each menu item carries its source type as the represented object, so the expected type comes
    // from the item itself and does not have to be spelled out here.
    EXPECT_EQ(controller.suggestionSources().back()->type(), add.itemAtIndex(2)->representedObject().stringValue());
    EXPECT_TRUE(preferences.removeSuggestionButton().isEnabled());
    EXPECT_TRUE(preferences.editSuggestionButton().isEnabled());

    // A click in the check column of the new row flips it.
    const bool enabled = controller.suggestionSources().back()->enable();
    auto* check = table.tableColumns()[0].get();
    ASSERT_EQ(check->identifier(), "check");
    platform::Rect cell = table.frameOfCellAtColumnRow(0, int64_t(builtIn));
    // The cell's frame is in the table's coordinates while the click wants the window's. Passing
    // nullptr as the view converts to the latter.
    uitest::click(*window, table.convertPointToView({cell.midX(), cell.midY()}, nullptr));
    EXPECT_EQ(controller.suggestionSources().back()->enable(), !enabled);

    // Works on the selected row, which is still the new one, and brings both the list and the
    // table back to the first count.
    preferences.removeSuggestionButton().performClick();
    EXPECT_EQ(controller.suggestionSources().size(), builtIn);
    EXPECT_EQ(table.numberOfRows(), int64_t(builtIn));

    preferences.addSuggestionSource(QXSuggestionSource::customSuggestionTypes().front());
    EXPECT_EQ(controller.suggestionSources().size(), builtIn + 1);
    preferences.resetPreferences();
    EXPECT_EQ(table.numberOfRows(), int64_t(controller.suggestionSources().size()));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QXSuggestionSources);
    // Removing the key clears the stored list, and reloading makes the shared controller follow.
    // Without it the controller could keep sources in memory for later tests.
    controller.reload();
}
