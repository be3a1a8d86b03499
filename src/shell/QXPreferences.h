#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class QXTemplateController;
class QXSuggestionSourcesTable;

namespace platform {
class Button;
class PopUpButton;
class SegmentedControl;
class TextField;
class View;
} // namespace platform

// The application's preference keys: the registered defaults from the bundle's "UserDefaults.plist", the
// interface settings of "InterfaceDefaults.plist", the three user folders and the checks whether they can be
// written. The application runs outside any sandbox, so the folders are plain paths in the preferences.
// An instance is the preferences window (QXPreferences+Window.cpp), one for the application.
class QXPreferences : public platform::WindowController {
public:
    static void setupDefaultSettings();
    static platform::PropertyValue::Dictionary initialUserDefaults();
    static void setupDefaultInterface();
    static void updateSettings();
    // Forgets every preference the user set.
    static void cleanup();

    static bool isSandboxed() { return false; }
    static std::string userTemplatesFolder();
    static std::string userStylesFolder();
    static std::string userAudioNotesFolder();
    // An empty path removes the key.
    static void setUserTemplatesFolder(const std::string& path);
    static void setUserStylesFolder(const std::string& path);
    static void setUserAudioNotesFolder(const std::string& path);
    static void setDefaultUserTemplate(const std::string& path);
    static std::string defaultUserTemplate();

    static int32_t applicationLayoutMode();
    static bool checkForUpdateOnStart();
    static int64_t preferencesBuildNumber();
    static void setPreferencesBuildNumber(int64_t number);
    static float hoursPerDay();
    static float hoursPerWeek();

    // The paths that exist and cannot be written.
    static std::set<std::string> blokedPaths(const std::set<std::string>& paths);
    // The paths that do not exist or cannot be written.
    static std::set<std::string> blokedURLs(const std::set<std::string>& paths);
    static bool isUserTemplateAccessible();
    static bool isUserStylesAccessible();
    static bool isExternalFoldersAccessible();
    // The folder-access window for the templates and styles folders when one of them cannot be read.
    static void grantAccessForExternalFolders();

    // "~" at the start becomes the home folder.
    static std::string expandTilde(const std::string& path);

    // ---- The preferences window ----
    enum FolderTag : int64_t { TemplatesFolderTag = 1000, StylesFolderTag = 2000, AudioNotesFolderTag = 4000 };
    static constexpr int64_t DefaultTemplateTag = 3000;
    // Shows the one preferences window, made on first use; the section by identifier ("general", "folders",
    // "project") when one is given.
    static QXPreferences& showPreferences();
    static QXPreferences& showPreferencesSection(const std::string& identifier);
    // The shared window's controller when it was made.
    static QXPreferences* sharedPreferences();

    QXPreferences();
    ~QXPreferences() override;

    // Properties the window shows.
    static void setHoursPerDay(float hours);
    static void setHoursPerWeek(float hours);
    static std::string currencySymbol();
    static void setCurrencySymbol(const std::string& symbol);
    // The value 1 with the decimals of "QXCurrencyDecimalDigits" beside the symbol, in the four placements.
    static std::vector<std::string> currencyPlacements();
    // 0: New shows the chooser; 1: New opens the default template.
    static int64_t showTemplateIndex();
    static void setShowTemplateIndex(int64_t index);
    static std::string defaultUserTemplateName();
    // A cell of the folder table by tag and column ("defFolder", "panel title", "datakey").
    static std::string objectForKeyTag(const std::string& key, int64_t tag);
    static std::string folderPathForTag(int64_t tag);

    // The folder buttons and the default-template button, by tag.
    void action(int64_t tag);
    // Removes the currency symbol and returns every registered key to its default.
    void resetPreferences();
    // Reads every control's value again.
    void update();
    void selectSection(const std::string& identifier);
    const std::string& selectedSection() const { return m_section; }

    // The controls, by preference key ("QXShowTemplateChooserOnStart", ...), for tests and the window.
    platform::Button* checkBoxForKey(const std::string& key) const;
    platform::PopUpButton& newDocumentPopUp() const { return *m_newDocumentPopUp; }
    platform::TextField& folderField(int64_t tag) const;
    platform::TextField& defaultTemplateField() const { return *m_defaultTemplateField; }
    platform::TextField& hoursPerDayField() const { return *m_hoursPerDay; }
    platform::TextField& currencyField() const { return *m_currency; }
    QXTemplateController* templateController() const { return m_templateController.get(); }

    // ---- Suggestion sources, the "suggestions" section (QXPreferences+Suggestions.cpp) ----
    QXSuggestionSourcesTable& suggestionTable() const { return *m_suggestionTable; }
    platform::PopUpButton& addSuggestionPopUp() const { return *m_addSuggestion; }
    platform::Button& removeSuggestionButton() const { return *m_delSuggestion; }
    platform::Button& editSuggestionButton() const { return *m_editSuggestion; }
    // Flips whether the source of the row is enabled.
    void toggleSuggestionSource(int64_t row);
    // A new source of the type at the selected row (at the end without one), selected and opened in its editor.
    void addSuggestionSource(const std::string& type);
    void removeSelectedSuggestionSource();
    // The source's editor on a copy; confirmed, the copy replaces the source at the selected row.
    void editSuggestionSource(int64_t row);
    void reloadSuggestionSources();

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    void takeValues();
    void makeSuggestionsSection(platform::View& section);
    void updateSuggestionButtons();
    std::shared_ptr<QXSuggestionSourcesTable> m_suggestionTable;
    std::shared_ptr<platform::PopUpButton> m_addSuggestion;
    std::shared_ptr<platform::Button> m_delSuggestion, m_editSuggestion;
    std::shared_ptr<platform::Responder> m_suggestionTarget;

    std::shared_ptr<platform::Responder> m_actions;
    std::shared_ptr<platform::SegmentedControl> m_sections;
    std::vector<std::pair<std::string, std::shared_ptr<platform::View>>> m_sectionViews;
    std::string m_section = "general";
    std::vector<std::pair<std::string, std::shared_ptr<platform::Button>>> m_checkBoxes;
    std::shared_ptr<platform::PopUpButton> m_newDocumentPopUp, m_placements;
    std::vector<std::pair<int64_t, std::shared_ptr<platform::TextField>>> m_folderFields;
    std::shared_ptr<platform::TextField> m_defaultTemplateField, m_hoursPerDay, m_hoursPerWeek, m_currency;
    std::shared_ptr<QXTemplateController> m_templateController;
    bool m_updating = false;
};
