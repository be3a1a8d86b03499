#pragma once

#include "inspectors/QXInspectorController.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/text/Range.h"
#include "platform/ui/ComboBox.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class MenuItem;
class Panel;
class TextField;
} // namespace platform

class QXDocumentSearchEnumerator;
class QXNode;
class QXWindowController;

// The application's find-and-replace panel. It walks the texts of the active window's document (titles,
// comments, note texts, object and picture labels) with a QXDocumentSearchEnumerator, replaces through it (each
// replacement one undoable change of the node's setter) and shows each match in the window.
class QXSearchController : public QXInspectorController, public platform::ComboBoxDataSource {
public:
    // Option keys, each a boolean.
    static constexpr const char* FindInBranchText = "findInBranchText";
    static constexpr const char* FindInBranchComments = "findInBranchComments";
    static constexpr const char* FindInFloatingComments = "findInFloatingComments";
    static constexpr const char* FindInTextNotes = "findInTextNotes";
    static constexpr const char* FindInObjectLabels = "findInObjectLabels";
    static constexpr const char* FindInPictureLabels = "findInPictureLabels";
    static constexpr const char* OptionMatchCase = "optionMatchCase";
    static constexpr const char* OptionWholeWords = "optionWholeWords";

    static QXSearchController& sharedController();
    QXSearchController();
    ~QXSearchController() override;

    // Menu items: tag 1 shows the panel, 2 finds the next match, 3 the previous one.
    void qxFindPanelAction(int64_t tag);
    void orderFrontFindPanel();
    // The panel's buttons, reading the find and replace fields.
    void findNext();
    void findPrevious();
    void findNextAndOrderFindPanelOut();
    void replace();
    void replaceAndFind();
    void replaceAll();
    // A field's text changed: take it (and, from the replace field, both) and find from there.
    void textChanged(bool fromReplaceField);

    // One step of the walk. `show` selects the match in the window (and beeps and reports on failure).
    bool findForwardAndShow(bool show);
    bool findBackwardAndShow(bool show);
    // Replaces the match the walk stands on; true when a replacement was made.
    bool doReplaceAndShow(bool show);
    bool isFilteredNode(const QXNode& node, int32_t type) const;

    const std::string& findString() const { return m_findString; }
    void setFindString(const std::string& string);
    const std::string& replaceString() const { return m_replaceString; }
    void setReplaceString(const std::string& string) { m_replaceString = string; }
    int64_t maxRecentsCount() const { return m_maxRecentsCount; }
    void setMaxRecentsCount(int64_t count) { m_maxRecentsCount = count; }
    void addFindRecent(const std::string& string) { addRecent(m_findRecents, string); }
    void addReplaceRecent(const std::string& string) { addRecent(m_replaceRecents, string); }
    const std::vector<std::string>& findRecents() const { return m_findRecents; }
    const std::vector<std::string>& replaceRecents() const { return m_replaceRecents; }

    // The options, read from "QXSearchOptions" on first use.
    const platform::PropertyValue::Dictionary& options();
    bool option(const std::string& key);
    // Stores an option, resets the walk and marks the options for saving.
    void setOption(const std::string& key, bool value);
    // Writes the options to the user defaults when they changed.
    void saveOptions();

    // The text of the status line: empty, "Not found" or "%d replaced".
    const std::string& statusString() const { return m_status; }
    bool lastFindWasSuccessful() const { return m_lastFindWasSuccessful; }

    bool nextEnabled();
    bool previousEnabled();
    bool replaceEnabled();
    bool replaceAllEnabled() { return nextEnabled(); }
    bool replaceAndFindEnabled() { return replaceEnabled(); }
    bool validateMenuItem(platform::MenuItem& item) override;

    QXDocumentSearchEnumerator* searchEnumerator();
    // The walk over the window's document in `walk`, made there when there is none yet (find and spelling).
    static QXDocumentSearchEnumerator* searchEnumeratorOf(QXWindowController* window,
                                                          std::unique_ptr<QXDocumentSearchEnumerator>& walk);
    // Shows a found text in its window: the object (or its branch) selected, a comment's or a note's characters
    // selected in their editor. Find also expands a found branch and shows attachment, connection and note
    // labels in the attachments tool; spelling only selects their branch.
    enum class Reveal { Find, Spelling };
    static void showFoundObject(QXWindowController& window, const std::shared_ptr<QXNode>& node, int32_t type,
                                platform::Range range, Reveal reveal);

    // The panel, built on first use; its fields and status line.
    platform::Panel& panel();
    platform::ComboBox* findField() const { return m_findField.get(); }
    platform::ComboBox* replaceField() const { return m_replaceField.get(); }
    // Reads every control from the controller again.
    void resetInterface();

    // The inspector hooks.
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override { return nullptr; }
    bool isApplicable() override { return true; }
    void controllerWillChange() override;
    void updateControls() override;

    // The combo boxes' lists: the recents.
    int64_t numberOfItemsInComboBox(platform::ComboBox& box) override;
    platform::PropertyValue objectValueForItemAtIndex(platform::ComboBox& box, int64_t index) override;
    std::string completedString(platform::ComboBox& box, const std::string& string) override;

private:
    struct Match {
        platform::Range range;
        std::weak_ptr<QXNode> node;
        int32_t type = 0;
    };

    QXWindowController* windowController() const;
    void addRecent(std::vector<std::string>& list, const std::string& string);
    void setStatus(std::string status);
    void takeFieldStrings(bool both);
    // The first acceptable match in [from, to) of the text (forwards or backwards).
    std::optional<platform::Range> searchText(const std::u16string& text, size_t from, size_t to, bool backwards);
    void activateFoundObject(const std::shared_ptr<QXNode>& node, int32_t type, platform::Range range) {
        if (auto* window = windowController())
            showFoundObject(*window, node, type, range, Reveal::Find);
    }

    std::shared_ptr<platform::Panel> m_panel;
    std::shared_ptr<platform::ComboBox> m_findField, m_replaceField;
    std::shared_ptr<platform::TextField> m_statusField;
    std::shared_ptr<platform::Button> m_findNextButton, m_findPreviousButton, m_replaceButton, m_replaceAllButton,
        m_replaceFindButton;
    std::vector<std::pair<std::string, std::shared_ptr<platform::Button>>> m_optionBoxes;

    int64_t m_maxRecentsCount = 5;
    std::vector<std::string> m_findRecents, m_replaceRecents;
    bool m_lastFindWasSuccessful = false;
    std::string m_findString, m_replaceString;
    bool m_findStringSet = false;
    bool m_andFinding = false;
    bool m_dirtyOptions = false;
    std::optional<platform::PropertyValue::Dictionary> m_options;
    std::string m_status;
    std::unique_ptr<QXDocumentSearchEnumerator> m_searchEnumerator;
    std::optional<Match> m_lastMatch;
    // After a replacement at the start of a text: the next forward step searches the current object from 0.
    bool m_resumeAtStart = false;
    platform::NotificationCenter::Token m_terminateToken = 0;
};
