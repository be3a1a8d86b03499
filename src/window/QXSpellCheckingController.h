#pragma once

#include "inspectors/QXInspectorController.h"
#include "platform/text/Range.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Panel;
class PopUpButton;
class TextField;
} // namespace platform

class QXDocumentNode;
class QXDocumentSearchEnumerator;
class QXNode;
class QXSpellChecker;
class QXWindowController;

inline constexpr const char QXSpellCheckingIgnoreWord[] = "QXSpellCheckingIgnoreWord";
inline constexpr const char QXContinuousSpellCheckingChangedNotification[] = "QXContinuousSpellCheckingChanged";

// The application's spelling checker of documents: it walks every text of the active window's document one
// misspelling at a time, shows each in the window and in the spelling panel, replaces it with the correction
// chosen there, keeps the words ignored per document (stored in the package when the document is saved) and
// holds the switch of continuous spelling marks.
class QXSpellCheckingController : public QXInspectorController {
public:
    static QXSpellCheckingController& sharedController();
    QXSpellCheckingController();
    ~QXSpellCheckingController() override;

    // The spelling menu commands; the sender's string value is the correction or the word to ignore.
    void checkSpelling();
    void nextCheckSpelling() { checkSpelling(); }
    void showGuessPanel();
    void changeSpelling(const std::string& correction);
    void ignoreSpelling(const std::string& word);
    void ignoreWordInDocument(const std::string& word, QXDocumentNode* document);
    // Copies the checker's ignored words of the active document into its node.
    void flushIgnoredWords();

    // "QXDocumentContinuousSpellChecking", on when unset.
    static bool continuousSpellChecking();
    static void setContinuousSpellChecking(bool on);
    static void toggleContinuousSpellChecking() { setContinuousSpellChecking(!continuousSpellChecking()); }

    // One check step; `show` selects the misspelling in the window.
    bool findForwardAndShow(bool show);
    bool doReplaceWithString(const std::string& correction);
    bool isFilteredNode(const QXNode&, int32_t) const { return false; }
    QXDocumentSearchEnumerator* searchEnumerator();
    platform::Range currentRange() const { return m_currentRange; }
    bool lastFindWasSuccessful() const { return m_lastFindWasSuccessful; }

    // The spelling panel: the misspelled word (editable, the correction), its guesses, Change, Ignore and
    // Find Next.
    platform::Panel& spellingPanel();
    bool isSpellingPanelVisible() const;
    const std::string& spellingPanelWord() const { return m_panelWord; }
    void updateSpellingPanelWithMisspelledWord(const std::string& word);

    // The checker used (the one the map's text cells use).
    static QXSpellChecker& spellChecker();

    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override { return nullptr; }
    bool isApplicable() override { return true; }
    void controllerWillChange() override;
    void controllerDidChange() override;

private:
    QXWindowController* windowController() const;

    bool m_lastFindWasSuccessful = false;
    std::unique_ptr<QXDocumentSearchEnumerator> m_searchEnumerator;
    platform::Range m_currentRange{platform::Range::NotFound, 0};
    std::string m_panelWord;
    std::shared_ptr<platform::Panel> m_panel;
    std::shared_ptr<platform::TextField> m_wordField;
    std::shared_ptr<platform::PopUpButton> m_guesses;
};
