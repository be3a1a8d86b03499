#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXWindowSlots.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/TextView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QXBibliographySourceNode;
class QXBranchNode;
class QXCitationNode;
class QXCommentNode;
class QXNoteTextView;

namespace platform {
class Button;
class Menu;
class ColorWell;
class ScrollView;
class TextField;
class View;
} // namespace platform

// The rich-text editor of the text notes of the selected branches, shown in a document window's note pane. It
// shows one note at a time, steps through every note of the selected branches, adds and removes notes, formats
// the text, inserts pictures and manages citations. Edits stay in the text view and are written to the note at
// fixed points (another note shown, the selection about to change, a save), each write one "Text Note" step.
class QXTextNoteInspector : public QXInspectorController, public QXTextNoteEditing, public platform::TextViewDelegate {
public:
    static constexpr double CaptionHeight = 26;
    static constexpr size_t NotFound = size_t(-1);

    QXTextNoteInspector();
    ~QXTextNoteInspector() override;
    // The note editor of one document window, following that window's selection.
    static std::shared_ptr<QXTextNoteInspector> editorForWindow(QXInspectedWindow& window);

    using QXInspectorController::setController;
    void setController(QXInspectedWindow* controller) override;
    void setController(QXWindowController* controller) override;

    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isApplicable() override;
    bool isVisible() const;
    void show();
    void hide();
    void saveUIState();
    void toggleTextEditor();

    platform::TextView* textView() const override;
    QXNoteTextView* noteTextView() const { return m_textView.get(); }
    std::vector<std::shared_ptr<QXCommentNode>> notes() const { return m_references; }
    void documentWillSave() override;
    void selectionWillChange() override;
    void selectionDidChange() override;

    // ---- Note navigation ----
    void editNoteAtIndex(size_t index);
    void addNoteAction();
    void removeNoteAction();
    void nextNoteAction();
    void prevNoteAction();
    void firstNoteAction();
    void lastNoteAction();

    // ---- Formatting and insertion ----
    void toolbarAction(int64_t tag);
    static std::string tooltipForTag(int64_t tag);
    // Bold (2) or italic (1): on for the selection unless its first character has every bit already.
    void fontTrait(uint32_t mask);
    void insertPicture();
    // Inserts the picture of a file at the cursor: JPEG, PNG and TIFF files keep their bytes, others become PNG;
    // false (after an alert) when the file is no readable picture.
    bool insertPictureFromFile(const std::string& path);
    void managedCitations();
    void manageCitation(const std::string& citation);
    void openCitation(const std::string& url);

    // ---- Steps ----
    void updateSelection();
    void updateControls() override;
    void updateFontControls();
    void updateLayout();
    void save() override;
    void remove();

    // ---- State (the tests read it) ----
    size_t branchIndex() const { return m_branchIndex; }
    size_t referenceIndex() const { return m_referenceIndex; }
    bool isTextViewDirty() const { return m_textViewDirty; }
    QXBranchNode* currentBranch() const;
    QXCommentNode* currentNote() const;
    platform::TextField& branchTitleField() const { return *m_branchTitleField; }
    platform::TextField& noteNameField() const { return *m_noteNameField; }
    platform::TextField& noteCountField() const { return *m_noteCountField; }
    platform::Button& addNoteButton() const { return *m_addNoteButton; }
    platform::Button& removeNoteButton() const { return *m_removeNoteButton; }
    platform::Button& nextNoteButton() const { return *m_nextNoteButton; }
    platform::Button& prevNoteButton() const { return *m_prevNoteButton; }
    platform::Button& showRulerButton() const { return *m_showRulerButton; }
    platform::Button* toolButton(int64_t tag) const;
    platform::View& captionView() const { return *m_captionView; }
    platform::View& captionTitleView() const { return *m_captionTitleView; }
    platform::View& captionNavigationView() const { return *m_captionNavigationView; }

    // ---- Text view delegate ----
    bool shouldChangeTextInRange(platform::TextView& view, platform::Range range, const std::string& text) override;
    void textDidChange(platform::TextView& view) override;
    void textViewDidChangeSelection(platform::TextView& view) override;
    std::vector<std::string> completions(platform::TextView& view, const std::vector<std::string>& words,
                                         platform::Range range) override;
    bool clickedOnLink(platform::TextView& view, const platform::TextLink& link, size_t index) override;
    // Appends to the text view's context menu a separator, "List...", "Link..." and "Table..." for the text
    // view, then "Insert Picture..." and "Citations..." for the editor.
    void addTextViewMenuItems(platform::Menu& menu);

    // ---- Model notifications ----
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfCitationNodeDidChangeProperty(QXCitationNode* node, const std::string& property) override;
    void notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* node,
                                                           const std::string& property) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;

private:
    void loadInterface();
    std::shared_ptr<platform::Button> makeButton(const std::string& title, int64_t tag, double width);
    void layoutCaption();
    // Sizes the caption bar's controls for the interface font: each tool as wide as its label asks.
    void sizeCaptionItems();
    void loadText(QXCommentNode* note);
    platform::TextAttributes defaultTypingAttributes() const;
    void dropTextViewUndo();
    void revalidateCurrentNote();
    void runCitationsManager(const std::string& citation);
    bool hasBibliographySources() const;

    QXInspectedWindow* m_window = nullptr;
    std::vector<std::shared_ptr<QXBranchNode>> m_branches;
    std::vector<std::shared_ptr<QXCommentNode>> m_references;
    size_t m_branchIndex = NotFound;
    size_t m_referenceIndex = NotFound;
    std::vector<std::shared_ptr<QXCitationNode>> m_citations;
    std::vector<std::shared_ptr<QXBibliographySourceNode>> m_sources;
    std::optional<std::map<std::string, platform::Range>> m_textSelections;
    // The note and branch whose text the view holds: edits are written there, whatever the indexes say now.
    std::weak_ptr<QXCommentNode> m_shownNote;
    std::weak_ptr<QXBranchNode> m_shownBranch;
    // The note the first keystroke on an empty page made without an undo step: the save that writes its text
    // records both as one "Text Note" step.
    std::weak_ptr<QXCommentNode> m_unrecordedNote;
    bool m_textViewDirty = false;
    bool m_citationEditing = false;
    bool m_loaded = false;

    std::shared_ptr<platform::View> m_containerView, m_captionView, m_toolbarItemsView, m_captionTitleView,
        m_captionNavigationView, m_captionAddDelView, m_captionToolsView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QXNoteTextView> m_textView;
    std::shared_ptr<platform::TextField> m_branchTitleField, m_noteNameField, m_noteCountField;
    std::shared_ptr<platform::Button> m_addNoteButton, m_removeNoteButton, m_nextNoteButton, m_prevNoteButton,
        m_showToolbarButton, m_showRulerButton, m_closeButton;
    std::map<int64_t, std::shared_ptr<platform::Button>> m_toolButtons;
    std::shared_ptr<platform::ColorWell> m_foreWell, m_backWell;
};
