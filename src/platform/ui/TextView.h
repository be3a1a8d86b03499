#pragma once

#include "platform/foundation/UndoManager.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/TextInputClient.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard;
class TextView;

inline constexpr const char* TextDidChangeNotification = "TextDidChangeNotification";
inline constexpr const char* TextViewDidChangeSelectionNotification = "TextViewDidChangeSelectionNotification";

// Strokes the mark of misspelled text, a dotted red line, along each segment (its start and length) in the
// current context.
void strokeSpellingMarks(const std::vector<std::pair<Point, double>>& segments);

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Asked before every change of the text; false refuses it.
    virtual bool shouldChangeTextInRange(TextView&, Range, const std::string&) { return true; }
    virtual void textDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
    // Completions of the partial word in `range` (Escape or F5 ask); the first replaces the word.
    virtual std::vector<std::string> completions(TextView&, const std::vector<std::string>& words, Range) {
        return words;
    }
    // A click on a link; true when the delegate handled it.
    virtual bool clickedOnLink(TextView&, const TextLink&, size_t) { return false; }
};

// Edits an attributed string: a selection (UTF-16 units, never inside a surrogate pair) with an insertion
// point, typing attributes that text typed there takes, the editing and moving keys, cut, copy and paste of
// rich text (RTF, then HTML, then plain text) and undo, where a run of typing undoes as one step. The text
// is laid out by pango in the view's width; links and attachments show as the drawing layer shows them.
// An input method's marked text shows underlined in place of the selection until it is committed (one
// undo step, as typing) or cancelled (Escape); any other edit, move or selection accepts it first.
class TextView : public View, public TextInputClient {
public:
    explicit TextView(Rect frame = {});

    // Accessibility (TextView+Accessibility.cpp): a text area whose value is the text.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return AccessibilityTextAreaRole; }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;

    const AttributedString& textStorage() const { return m_text; }
    std::string string() const { return m_text.string(); }
    // Replaces the whole text without undo; the selection goes to the end.
    void setAttributedString(const AttributedString& text);
    void setString(const std::string& text);

    Range selectedRange() const { return m_selection; }
    void setSelectedRange(Range range);
    const TextAttributes& typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(TextAttributes attributes) { m_typingAttributes = std::move(attributes); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isRichText() const { return m_richText; }
    void setRichText(bool rich) { m_richText = rich; }
    // A field editor edits one line for a text field or a cell: inserted line breaks become spaces, other
    // control characters are dropped, and Return, Tab and Escape are left to the edited control.
    // Whether the view fills its bounds with white before the text (on by default).
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    bool isFieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(bool fieldEditor) { m_fieldEditor = fieldEditor; }
    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }
    // The undo manager of the edits: a document's (non-owning) or the view's own.
    UndoManager& undoManager() { return m_undoManager ? *m_undoManager : m_ownUndoManager; }
    void setUndoManager(UndoManager* manager) { m_undoManager = manager; }

    // Edits, each checked with the delegate and undoable; false when refused.
    bool insertText(const std::string& text);
    bool replaceCharactersInRange(Range range, const AttributedString& text);
    bool deleteBackward();
    bool deleteForward();
    // Adds attributes to the selection (or to the typing attributes at an insertion point).
    void addAttributesToSelection(const TextAttributes& attributes);
    // The font panel's "changeFont:": each run of the selection (or the typing attributes) gets its font
    // converted by the panel. The colour panel's "changeColor:" colours the selection's text.
    void changeFont();
    void changeColor(const Color& color);

    // Paragraph formatting and insertions (TextView+Formatting.cpp), each one undo step; false when refused.
    // The paragraphs the selection touches, their terminators included.
    Range selectedParagraphRange() const;
    // Changes the style of each paragraph the selection touches (and the typing attributes).
    bool changeParagraphStyleOfSelection(const std::function<void(ParagraphStyle&)>& change);
    // An empty table of rows by columns in place of the selection: a paragraph per cell, the table in
    // paragraphs of its own, text after it starting a new paragraph; the caret goes into the first cell.
    bool insertTable(int64_t rows, int64_t columns);
    // In a table cell, selects the text of the next cell (forward) or the previous one: from a row's last cell the
    // next row's first; from the table's last cell the caret goes to the paragraph after the table. False when the
    // caret is in no table.
    bool moveToAdjacentTableCell(bool forward);
    // Links the selection to the target; with an empty selection the target is inserted as its own link
    // text. An empty target takes every link of the selection (or of the link at the caret) away.
    bool setLinkOfSelection(const std::string& target);
    // The link at the selection's start (or the caret), if any.
    std::optional<TextLink> linkOfSelection() const;
    // Makes the selected paragraphs a list of the marker format, numbered from 1, each marker and a tab in
    // front of its text; an empty format takes list and markers away again.
    bool setListOfSelection(const std::string& markerFormat);
    // The ruler above the text, in the enclosing scroll view: indents and tab stops of the selected paragraphs.
    bool isRulerVisible() const;
    void setRulerVisible(bool visible);
    void toggleRuler() { setRulerVisible(!isRulerVisible()); }
    // The panels' actions (tables, links, lists, the ruler) belong to rich text that is no field editor.
    bool respondsToAction(const std::string& action) const override;
    // Where the text's left margin lies in the view, for the ruler.
    static constexpr double TextInset = 4;

    void moveLeft(bool extend = false);
    void moveRight(bool extend = false);
    void moveToBeginningOfDocument(bool extend = false);
    void moveToEndOfDocument(bool extend = false);
    void selectAll();
    std::string selectedText() const { return m_text.substring(m_selection); }

    // The pasteboard: the selection as RTF, HTML and plain text (plain only when not rich text); a paste
    // reads the richest type offered.
    bool writeSelectionToPasteboard(Pasteboard& pasteboard) const;
    bool readSelectionFromPasteboard(Pasteboard& pasteboard);
    void cut();
    void copy();
    void paste();
    // Finds `target` after the selection (before it when backwards), going on from the other end when
    // `wraps`, and selects the match; false when there is none.
    bool findString(const std::string& target, bool backwards, bool wraps = true, bool ignoresCase = false);
    // Replaces the selection with `replacement` when it is a match of `target`; false otherwise.
    bool replaceSelection(const std::string& target, const std::string& replacement, bool ignoresCase = false);
    // Replaces every match as one undoable change; answers how many.
    size_t replaceAll(const std::string& target, const std::string& replacement, bool ignoresCase = false);
    // The find actions ("findNext:", "findPrevious:", "useSelectionForFind:") share the text to find on the
    // "Find" pasteboard with every other find.

    void setMarkedText(const std::string& text, Range selectedRange) override;
    void unmarkText() override;
    bool hasMarkedText() const override { return m_composition.has_value(); }
    Range markedRange() const override { return m_composition ? m_composition->marked : Range(); }
    Rect firstRectForCharacterRange(Range range) const override;

    // Replaces the word before the insertion point with the delegate's first completion.
    bool complete();

    // Continuous spell checking marks the misspelled words that the checker finds: byte ranges of the UTF-8
    // text, checked under the view's own spell-document tag. The word being typed at the insertion point is
    // marked once the typing leaves it; marked text of an input method is never marked.
    using SpellingChecker =
        std::function<std::vector<std::pair<size_t, size_t>>(const std::string& text, int64_t tag)>;
    bool isContinuousSpellCheckingEnabled() const { return m_continuousSpellChecking; }
    void setContinuousSpellCheckingEnabled(bool enabled);
    void setSpellingChecker(SpellingChecker checker);
    // Unique to the view and negative, so that it never meets a document's tag.
    int64_t spellCheckerDocumentTag() const;
    // Checks the text again (after the words the checker ignores changed).
    void invalidateSpelling();
    // The misspelled ranges as marked (UTF-16 units).
    std::vector<Range> misspelledRanges() const;

    // The caret before a UTF-16 index, and the index nearest to a point (own coordinates).
    Rect caretRect(size_t index) const;
    size_t characterIndexForPoint(Point point) const;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override {
        setNeedsDisplay(true);
        return true;
    }
    bool resignFirstResponder() override {
        setNeedsDisplay(true);
        return true;
    }
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    // Applies an editing or moving key; false for keys left to others (in a field editor: Return, Tab,
    // Escape).
    bool handleKeyEvent(const Event& event);
    void drawRect(const Rect& dirtyRect) override;

private:
    // A run of typing: one undo step covering the characters typed since it began.
    struct TypingRun {
        size_t start = 0;
        size_t length = 0;
        AttributedString replaced;
    };
    // Marked text of an input method, standing in place of the replaced selection.
    struct Composition {
        Range marked;
        AttributedString replaced;
    };
    // Puts the replaced selection back; the marked text is then typed when accepted.
    void endComposition(bool accept);
    // The rects a range covers, one per line.
    std::vector<Rect> lineBands(Range range) const;
    void replaceWithUndo(Range range, const AttributedString& text, bool typing);
    void registerUndoOfReplacement(Range inserted, const AttributedString& replaced);
    void revertReplacement(Range inserted, const AttributedString& replaced);
    void didChangeText();
    void updateTypingAttributes();
    size_t previousBoundary(size_t index) const;
    size_t nextBoundary(size_t index) const;
    void moveTo(size_t index, bool extend);
    bool mayChange(Range range, const std::string& replacement);
    std::vector<size_t> matches(const std::string& target, bool ignoresCase) const;
    // The text as a field editor takes it: one line without control characters.
    std::string fieldText(const std::string& text) const;

    void registerFormattingActions();
    // After a panel's button changed the text, typing goes on here: the view's window is key again, the view
    // its first responder.
    void takeKeysBackFromPanel();

    MutableAttributedString m_text;
    Range m_selection{0, 0};
    size_t m_anchor = 0;
    TextAttributes m_typingAttributes;
    bool m_editable = true;
    bool m_richText = true;
    bool m_drawsBackground = true;
    bool m_fieldEditor = false;
    TextViewDelegate* m_delegate = nullptr;
    UndoManager* m_undoManager = nullptr;
    UndoManager m_ownUndoManager;
    std::shared_ptr<TypingRun> m_typingRun;
    std::optional<Composition> m_composition;
    bool m_continuousSpellChecking = false;
    SpellingChecker m_spellingChecker;
    mutable int64_t m_spellTag = 0;
    // The checker's answer for the present text, UTF-16 ranges; empty until asked.
    mutable std::optional<std::vector<Range>> m_misspelled;
    mutable std::string m_checkedText;
};

} // namespace platform
