/*
 * Holds attributed text with a selection and turns keys, clicks, the pasteboard, input methods and
 * menu actions into edits of it. A typed or pasted change asks mayChange and then goes through
 * replaceWithUndo, which records the reverse, changes m_text, moves the caret and tells the
 * delegate and observers. Typing in a row shares one undo step through m_typingRun until the
 * selection moves. Composed text stands in m_text without an undo step, so insertText,
 * replaceCharactersInRange and setSelectedRange end the composition first. Indexes count UTF-16
 * units.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/HTMLReader.h"
#include "platform/text/HTMLWriter.h"
#include "platform/text/RTFReader.h"
#include "platform/text/TextFolding.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace platform {

namespace {

// Drawing, the caret and hit testing all use this inset; if one differed, clicks and carets would
// miss the drawn text.
constexpr double Inset = TextView::TextInset;

bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Every unit from 0x80 up counts as part of a word. That covers letters outside ASCII and both
// halves of a surrogate pair, so a scan over word units does not stop inside a pair.
bool isWordUnit(char16_t c) {
    return c == u'_' || c >= 0x80 || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

TextView::TextView(Rect frame) : View(frame) {
    setActionHandler("cut:", [this](UserInterfaceItem*) { cut(); });
    setActionHandler("copy:", [this](UserInterfaceItem*) { copy(); });
    setActionHandler("paste:", [this](UserInterfaceItem*) { paste(); });
    setActionHandler("selectAll:", [this](UserInterfaceItem*) { selectAll(); });
    // Composed text changes m_text without an undo step. It has to be taken out before undo or
    // redo, or the ranges they recorded would not fit the text.
    setActionHandler("undo:", [this](UserInterfaceItem*) {
        endComposition(false);
        undoManager().undo();
    });
    setActionHandler("redo:", [this](UserInterfaceItem*) {
        endComposition(false);
        undoManager().redo();
    });
    setActionHandler("complete:", [this](UserInterfaceItem*) { complete(); });
    setActionHandler(FontPanel::ChangeFontAction, [this](UserInterfaceItem*) { changeFont(); });
    setActionHandler(ColorPanel::ChangeColorAction, [this](UserInterfaceItem* sender) {
        // A sender that is no colour panel, or no sender at all, falls back to the shared panel's
        // colour.
        auto* panel = dynamic_cast<ColorPanel*>(sender);
        changeColor(panel ? panel->color() : ColorPanel::sharedColorPanel().color());
    });
    setActionHandler("orderFrontFontPanel:", [this](UserInterfaceItem*) {
        auto& panel = FontPanel::sharedFontPanel();
        // The first selected character stands for the whole selection; with just a caret the panel
        // shows what typing would use.
        TextAttributes at = m_selection.length ? m_text.attributesAtIndex(m_selection.location) : m_typingAttributes;
        Range run;
        if (m_selection.length)
            m_text.attributesAtIndex(m_selection.location, &run);
        // The second argument tells whether the selection goes on past its first run. With
        // selection {2,5} and run {0,4}, 4 is less than 7, so it does.
        panel.setPanelFont(fontForDescriptor(at.font.value_or(FontDescriptor{})),
                           m_selection.length && run.location + run.length < m_selection.location + m_selection.length);
        panel.orderFrontFontPanel();
    });
    setActionHandler("orderFrontColorPanel:", [this](UserInterfaceItem*) {
        auto& panel = ColorPanel::sharedColorPanel();
        TextAttributes at = m_selection.length ? m_text.attributesAtIndex(m_selection.location) : m_typingAttributes;
        panel.setColor(at.foregroundColor.value_or(Color::blackColor()));
        panel.orderFrontColorPanel();
    });
    // The search text comes from the find pasteboard, which useSelectionForFind fills, so text
    // picked in one view can be searched for in another.
    auto findFromPasteboard = [this](bool backwards) {
        auto target = Pasteboard::pasteboardWithName(PasteboardNameFind).stringForType(PasteboardTypeString);
        if (target)
            findString(*target, backwards);
    };
    setActionHandler("findNext:", [findFromPasteboard](UserInterfaceItem*) { findFromPasteboard(false); });
    setActionHandler("findPrevious:", [findFromPasteboard](UserInterfaceItem*) { findFromPasteboard(true); });
    registerFormattingActions();
    setActionHandler("useSelectionForFind:", [this](UserInterfaceItem*) {
        if (m_selection.length == 0)
            return;
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameFind);
        pasteboard.declareTypes({PasteboardTypeString}, nullptr);
        pasteboard.setStringForType(selectedText(), PasteboardTypeString);
    });
}

// Loads text without asking the delegate, recording undo or posting a change. The composition is
// dropped and not ended, since its ranges belong to the text being replaced. The caret goes to the
// end.
void TextView::setAttributedString(const AttributedString& text) {
    m_composition.reset();
    m_text.setAttributedString(text);
    m_typingRun.reset();
    m_selection = {m_text.length(), 0};
    m_anchor = m_text.length();
    updateTypingAttributes();
    setNeedsDisplay(true);
}

void TextView::setString(const std::string& text) {
    setAttributedString(AttributedString(text, m_typingAttributes));
}

// Steps back one character, taking a surrogate pair as one: with a pair at 1 and 2, index 3 gives
// 1. Other sequences, such as a letter and its combining mark, count as separate steps.
size_t TextView::previousBoundary(size_t index) const {
    if (index == 0)
        return 0;
    --index;
    if (index > 0 && isLowSurrogate(m_text.utf16()[index]))
        --index;
    return index;
}

size_t TextView::nextBoundary(size_t index) const {
    if (index >= m_text.length())
        return m_text.length();
    ++index;
    if (index < m_text.length() && isLowSurrogate(m_text.utf16()[index]))
        ++index;
    return index;
}

// Clamps the range to the text, widens it to whole surrogate pairs, and tells the delegate and
// observers if the selection really changed. The anchor goes to the start, so a caller that
// extends a selection has to put its own anchor back afterwards.
void TextView::setSelectedRange(Range range) {
    // Ending the composition can change the text's length, so this comes before the length is
    // read.
    unmarkText();
    size_t length = m_text.length();
    size_t start = std::min(range.location, length);
    // The length is clamped before the addition, so "to the end" can be asked for with a very
    // large length without the sum wrapping.
    size_t end = std::min(range.location + std::min(range.length, length), length);
    // Never inside a surrogate pair.
    if (start < length && start > 0 && isLowSurrogate(m_text.utf16()[start]))
        --start;
    if (end < length && end > 0 && isLowSurrogate(m_text.utf16()[end]))
        ++end;
    // Should the sum still wrap for a huge location, `end` lies before `start`; taking the larger
    // gives an empty range and not a negative length.
    Range next{start, std::max(start, end) - start};
    // Setting the same selection again is no change: the typing run goes on and nobody is told.
    if (next == m_selection)
        return;
    m_selection = next;
    m_anchor = start;
    // Moving the selection ends the typing run, so what is typed next gets an undo step of its
    // own.
    m_typingRun.reset();
    updateTypingAttributes();
    setNeedsDisplay(true);
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(*this);
    NotificationCenter::defaultCenter().post(TextViewDidChangeSelectionNotification, this);
}

void TextView::updateTypingAttributes() {
    // An empty text has nothing to take attributes from, so the last ones stay and typing goes on
    // in the same style.
    if (m_text.empty())
        return;
    // Typing continues the look of the character before the selection, or of the first character
    // at the start of the text.
    size_t index = m_selection.location > 0 ? m_selection.location - 1 : 0;
    m_typingAttributes = m_text.attributesAtIndex(std::min(index, m_text.length() - 1));
    // At the start of a paragraph the text typed takes that paragraph's style (its list, its table cell).
    const size_t at = m_selection.location;
    if (at > 0 && at < m_text.length() && m_text.utf16()[at - 1] == u'\n')
        m_typingAttributes.paragraphStyle = m_text.attributesAtIndex(at).paragraphStyle;
    // Typing after a link or an attachment does not extend them.
    m_typingAttributes.link.reset();
    m_typingAttributes.attachment = nullptr;
}

// A view that is not editable refuses without asking the delegate. Callers ask before they touch
// m_text.
bool TextView::mayChange(Range range, const std::string& replacement) {
    return m_editable && (!m_delegate || m_delegate->shouldChangeTextInRange(*this, range, replacement));
}

void TextView::didChangeText() {
    setNeedsDisplay(true);
    if (m_delegate)
        m_delegate->textDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

// The step keeps its own copies of the range and the old text, so later edits do not alter what it
// restores.
void TextView::registerUndoOfReplacement(Range inserted, const AttributedString& replaced) {
    undoManager().registerUndo(this, [this, inserted, replaced] { revertReplacement(inserted, replaced); });
}

// Puts the old text back and registers the opposite step, so the same method serves undo and redo.
// If "abc" at 2 had replaced "x", it swaps {2,3} for "x" and registers {2,1} with "abc". The
// current text must be read before the replacement, as it is lost afterwards.
void TextView::revertReplacement(Range inserted, const AttributedString& replaced) {
    AttributedString current = m_text.attributedSubstringFromRange(inserted);
    m_text.replaceCharactersInRange(inserted, replaced);
    m_typingRun.reset();
    registerUndoOfReplacement({inserted.location, replaced.length()}, current);
    m_selection = {inserted.location, replaced.length()};
    m_anchor = inserted.location;
    didChangeText();
}

// The common path of the edits; the caller has already asked mayChange. `typing` lets the change
// join the running undo step, while any other change ends the run and gets its own step.
void TextView::replaceWithUndo(Range range, const AttributedString& text, bool typing) {
    AttributedString replaced = m_text.attributedSubstringFromRange(range);
    // Text joins the run just when it is typed with nothing selected, right at the run's end, and
    // a step is there to join. Typing three letters at 5 makes the run {5,3}, and one undo removes
    // all three.
    bool continues = typing && m_typingRun && range.length == 0 &&
                     range.location == m_typingRun->start + m_typingRun->length && undoManager().canUndo();
    if (continues) {
        m_typingRun->length += text.length();
    } else if (typing) {
        // The run's step reads its extent when undone, so later keystrokes join it.
        auto run = std::make_shared<TypingRun>(TypingRun{range.location, text.length(), replaced});
        undoManager().registerUndo(this, [this, run] { revertReplacement({run->start, run->length}, run->replaced); });
        undoManager().setActionName("Typing");
        m_typingRun = run;
    } else {
        m_typingRun.reset();
        registerUndoOfReplacement({range.location, text.length()}, replaced);
    }
    m_text.replaceCharactersInRange(range, text);
    // The selection is set directly: setSelectedRange would end the typing run and take the typing
    // attributes anew after each keystroke.
    m_selection = {range.location + text.length(), 0};
    m_anchor = m_selection.location;
    didChangeText();
}

// Keeps a field editor to one line: line breaks become spaces, tabs stay and other control
// characters go. "a\r\nb" comes out with two spaces, one for each break character. Other text
// views get the text unchanged.
std::string TextView::fieldText(const std::string& text) const {
    if (!m_fieldEditor)
        return text;
    std::string clean;
    size_t offset = 0;
    while (offset < text.size()) {
        char32_t c = decodeUtf8(text, offset);
        if (c == '\n' || c == '\r')
            c = ' ';
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            continue;
        appendUtf8(clean, c);
    }
    return clean;
}

// A composition under way is cancelled first. That brings back the text it covered as the
// selection, and the typed text then replaces it.
bool TextView::insertText(const std::string& typed) {
    endComposition(false);
    std::string text = fieldText(typed);
    if (!mayChange(m_selection, text))
        return false;
    replaceWithUndo(m_selection, AttributedString(text, m_typingAttributes), true);
    return true;
}

// Shows the input method's text in place of the selection, straight in m_text: no undo step, no
// question to the delegate and no change notification until it is accepted. Empty text or a view
// that is not editable cancels the composition.
void TextView::setMarkedText(const std::string& typed, Range selectedRange) {
    std::string text = fieldText(typed);
    if (text.empty() || !m_editable) {
        endComposition(false);
        return;
    }
    if (!m_composition) {
        // A composition is an undo step of its own.
        m_typingRun.reset();
        // Remembers what the composition covers, so that cancelling can restore it. The marked
        // range starts as the selection itself.
        m_composition = Composition{m_selection, m_text.attributedSubstringFromRange(m_selection)};
    }
    AttributedString marked(text, m_typingAttributes);
    // A reference into the composition: the first call replaces the selection and later calls the
    // previous marked text. With a selection of {4,2}, marking "abc" replaces those two units and
    // leaves the range at {4,3}.
    Range& range = m_composition->marked;
    m_text.replaceCharactersInRange(range, marked);
    range.length = marked.length();
    // A selected range that is not found puts the caret at the end of the marked text; one that
    // reaches too far is cut to it.
    size_t start = selectedRange.found() ? std::min(selectedRange.location, range.length) : range.length;
    m_selection = {range.location + start, std::min(selectedRange.length, range.length - start)};
    m_anchor = m_selection.location;
    setNeedsDisplay(true);
}

void TextView::unmarkText() {
    endComposition(true);
}

// Takes the marked text out and brings back what it covered. When accepting, it then types the
// marked text through insertText, so the delegate is asked and the undo step holds the original
// text. If the delegate refuses, the original text stays.
void TextView::endComposition(bool accept) {
    if (!m_composition)
        return;
    // The state is moved out and cleared before anything else, because insertText calls
    // endComposition again and must find no composition.
    Composition composition = std::move(*m_composition);
    m_composition.reset();
    std::string marked = m_text.substring(composition.marked);
    m_text.replaceCharactersInRange(composition.marked, composition.replaced);
    m_selection = {composition.marked.location, composition.replaced.length()};
    m_anchor = m_selection.location;
    setNeedsDisplay(true);
    if (accept)
        insertText(marked);
}

// The caret's place answers for the whole range; a range that is not found uses the start of the
// text.
Rect TextView::firstRectForCharacterRange(Range range) const {
    return convertRectToView(caretRect(range.found() ? std::min(range.location, m_text.length()) : 0), nullptr);
}

// Replaces text outside of typing, as an undo step of its own. The range is checked after
// unmarkText, since accepting a composition can change the length; a range past the end changes
// nothing.
bool TextView::replaceCharactersInRange(Range range, const AttributedString& text) {
    unmarkText();
    if (range.location + range.length > m_text.length())
        return false;
    // If a field editor has to clean the text, the call starts over with the cleaned string in the
    // typing attributes. The cleaned string passes this test, so there is just one repeat.
    if (std::string clean = fieldText(text.string()); clean != text.string())
        return replaceCharactersInRange(range, AttributedString(clean, m_typingAttributes));
    if (!mayChange(range, text.string()))
        return false;
    replaceWithUndo(range, text, false);
    return true;
}

bool TextView::deleteBackward() {
    unmarkText();
    Range range = m_selection;
    if (range.length == 0) {
        if (range.location == 0)
            return false;
        // With a caret, one whole character before it goes, both halves if it is a surrogate pair.
        size_t start = previousBoundary(range.location);
        range = {start, range.location - start};
    }
    return replaceCharactersInRange(range, AttributedString());
}

bool TextView::deleteForward() {
    unmarkText();
    Range range = m_selection;
    if (range.length == 0) {
        if (range.location >= m_text.length())
            return false;
        range.length = nextBoundary(range.location) - range.location;
    }
    return replaceCharactersInRange(range, AttributedString());
}

// The typing attributes take the change even with nothing selected, so it applies to what is typed
// next. In the text just the attributes change and the length stays, so one range serves for the
// change and for its undo.
void TextView::addAttributesToSelection(const TextAttributes& attributes) {
    m_typingAttributes.add(attributes);
    if (m_selection.length == 0 || !m_editable || !m_richText)
        return;
    Range range = m_selection;
    AttributedString before = m_text.attributedSubstringFromRange(range);
    m_typingRun.reset();
    registerUndoOfReplacement(range, before);
    m_text.addAttributes(attributes, range);
    didChangeText();
}

void TextView::changeFont() {
    FontPanel& panel = FontPanel::sharedFontPanel();
    m_typingAttributes = panel.convertAttributes(m_typingAttributes);
    if (m_selection.length == 0 || !m_editable || !m_richText)
        return;
    Range range = m_selection;
    MutableAttributedString converted(m_text.attributedSubstringFromRange(range));
    // Each run is converted from its own attributes, so differences within the selection can
    // survive a change of font.
    m_text.enumerateAttributes(range, [&](const TextAttributes& attributes, Range run, bool&) {
        // Runs are given in positions of the whole text, while `converted` starts at 0: for a
        // selection at 10, a run at 12 lands at 2.
        converted.setAttributes(panel.convertAttributes(attributes), {run.location - range.location, run.length});
    });
    if (!mayChange(range, converted.string()))
        return;
    replaceWithUndo(range, converted, false);
    // replaceWithUndo leaves a caret, so the selection is put back for a further change from the
    // panel. Setting it directly keeps the converted typing attributes.
    m_selection = range;
    m_anchor = range.location;
}

void TextView::changeColor(const Color& color) {
    TextAttributes colored;
    colored.foregroundColor = color;
    addAttributesToSelection(colored);
}

void TextView::moveTo(size_t index, bool extend) {
    if (!extend) {
        setSelectedRange({index, 0});
        return;
    }
    // setSelectedRange moves the anchor to the selection's start. Extending from anchor 5 to index
    // 2 selects {2,3}; without putting 5 back, the next step would extend from 2.
    size_t anchor = m_anchor;
    setSelectedRange({std::min(anchor, index), std::max(anchor, index) - std::min(anchor, index)});
    m_anchor = anchor;
}

void TextView::moveLeft(bool extend) {
    // The head is the moving end, opposite the anchor. Shift with an arrow moves the head, so a
    // selection can shrink as well as grow.
    size_t head = m_selection.location == m_anchor ? m_selection.location + m_selection.length : m_selection.location;
    // Without Shift a selection collapses to its left end, and the caret goes no further.
    if (!extend && m_selection.length > 0)
        return moveTo(m_selection.location, false);
    moveTo(previousBoundary(head), extend);
}

void TextView::moveRight(bool extend) {
    size_t head = m_selection.location == m_anchor ? m_selection.location + m_selection.length : m_selection.location;
    if (!extend && m_selection.length > 0)
        return moveTo(m_selection.location + m_selection.length, false);
    moveTo(nextBoundary(head), extend);
}

void TextView::moveToBeginningOfDocument(bool extend) {
    moveTo(0, extend);
}

void TextView::moveToEndOfDocument(bool extend) {
    moveTo(m_text.length(), extend);
}

void TextView::selectAll() {
    setSelectedRange(m_text.fullRange());
}

// Writes the selection in each form the view can give. A plain view offers a string; a rich one
// offers RTF first, then HTML if the writer made any, then the string. An empty selection leaves
// the pasteboard as it is and returns false.
bool TextView::writeSelectionToPasteboard(Pasteboard& pasteboard) const {
    if (m_selection.length == 0)
        return false;
    std::string plain = m_text.substring(m_selection);
    if (!m_richText) {
        pasteboard.declareTypes({PasteboardTypeString}, nullptr);
        return pasteboard.setStringForType(plain, PasteboardTypeString);
    }
    std::optional<Data> html = HTMLWriter::write(m_text, m_selection, {});
    std::vector<std::string> types{PasteboardTypeRTF};
    if (html)
        types.push_back(PasteboardTypeHTML);
    types.push_back(PasteboardTypeString);
    pasteboard.declareTypes(types, nullptr);
    pasteboard.setDataForType(m_text.RTFFromRange(m_selection), PasteboardTypeRTF);
    if (html)
        pasteboard.setDataForType(*html, PasteboardTypeHTML);
    return pasteboard.setStringForType(plain, PasteboardTypeString);
}

// Takes the richest form it can read: RTF, then HTML if RTF is missing or gave no text, then the
// plain string. A plain text view looks at the string alone, which takes the typing attributes.
bool TextView::readSelectionFromPasteboard(Pasteboard& pasteboard) {
    std::optional<MutableAttributedString> text;
    if (m_richText) {
        if (auto rtf = pasteboard.dataForType(PasteboardTypeRTF))
            text = RTFReader::read(*rtf);
        if (!text) {
            if (auto html = pasteboard.dataForType(PasteboardTypeHTML)) {
                text = HTMLReader::read(*html);
                // The reader ends the last block with a line break that the copied text did not have.
                if (text && !text->empty() && text->utf16().back() == u'\n')
                    text->deleteCharactersInRange({text->length() - 1, 1});
            }
        }
    }
    if (!text) {
        auto plain = pasteboard.stringForType(PasteboardTypeString);
        if (!plain)
            return false;
        text = MutableAttributedString(AttributedString(*plain, m_typingAttributes));
    }
    return replaceCharactersInRange(m_selection, *text);
}

void TextView::cut() {
    // Text is deleted after it was written to the pasteboard. An empty selection writes nothing,
    // which also keeps deleteBackward from removing the character before the caret.
    if (m_editable && writeSelectionToPasteboard(Pasteboard::generalPasteboard()))
        deleteBackward();
}

void TextView::copy() {
    writeSelectionToPasteboard(Pasteboard::generalPasteboard());
}

void TextView::paste() {
    readSelectionFromPasteboard(Pasteboard::generalPasteboard());
}

std::vector<size_t> TextView::matches(const std::string& target, bool ignoresCase) const {
    std::u16string needle = utf8ToUtf16(target);
    std::u16string haystack = m_text.utf16();
    if (ignoresCase) {
        // Places found in the folded text are used as places in m_text, so folding must not change
        // the number of units.
        needle = foldCaseByUnit(std::move(needle));
        haystack = foldCaseByUnit(std::move(haystack));
    }
    std::vector<size_t> found;
    // An empty string would be found everywhere, and the search below would never move on.
    if (needle.empty())
        return found;
    // The search goes on after each match, so matches do not overlap: "aa" in "aaaa" is found at 0
    // and 2.
    for (size_t at = haystack.find(needle); at != std::u16string::npos; at = haystack.find(needle, at + needle.size()))
        found.push_back(at);
    return found;
}

// Selects the next match after the selection, or the last one that ends before it, and scrolls to
// it. Since the match becomes the selection, calling again moves on to the next. With `wraps` the
// search starts over at the other end.
bool TextView::findString(const std::string& target, bool backwards, bool wraps, bool ignoresCase) {
    std::vector<size_t> found = matches(target, ignoresCase);
    if (found.empty())
        return false;
    size_t length = utf16Length(target);
    std::optional<size_t> match;
    if (backwards) {
        for (auto it = found.rbegin(); it != found.rend() && !match; ++it) {
            if (*it + length <= m_selection.location)
                match = *it;
        }
        if (!match && wraps)
            match = found.back();
    } else {
        for (size_t at : found) {
            if (at >= m_selection.location + m_selection.length) {
                match = at;
                break;
            }
        }
        if (!match && wraps)
            match = found.front();
    }
    if (!match)
        return false;
    setSelectedRange({*match, length});
    scrollRectToVisible(caretRect(*match));
    return true;
}

// Replaces the selection just when it is exactly one of the matches, in both start and length;
// otherwise nothing changes.
bool TextView::replaceSelection(const std::string& target, const std::string& replacement, bool ignoresCase) {
    if (m_selection.length == 0)
        return false;
    Range selection = m_selection;
    std::vector<size_t> found = matches(target, ignoresCase);
    if (std::find(found.begin(), found.end(), selection.location) == found.end() ||
        utf16Length(target) != selection.length)
        return false;
    return replaceCharactersInRange(selection,
                                    AttributedString(replacement, m_text.attributesAtIndex(selection.location)));
}

size_t TextView::replaceAll(const std::string& target, const std::string& replacement, bool ignoresCase) {
    std::vector<size_t> found = matches(target, ignoresCase);
    // The delegate is asked once, for the whole text, and not for each match.
    if (found.empty() || !mayChange(m_text.fullRange(), replacement))
        return 0;
    // One change from the first match to the end of the last, each match taking its own attributes.
    size_t length = utf16Length(target);
    // With matches of length 2 at 3 and 10 this is {3,9}, and the matches lie at 0 and 7 within
    // it.
    Range changed{found.front(), found.back() + length - found.front()};
    MutableAttributedString result(m_text.attributedSubstringFromRange(changed));
    // From the last match back, since a replacement of another length would move the matches after
    // it.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        Range match{*it - changed.location, length};
        result.replaceCharactersInRange(match, AttributedString(replacement, result.attributesAtIndex(match.location)));
    }
    replaceWithUndo(changed, result, false);
    return found.size();
}

// Replaces the word that ends where the selection starts with the delegate's first suggestion.
// Without such a word, a delegate or a suggestion it does nothing.
bool TextView::complete() {
    size_t end = m_selection.location;
    size_t start = end;
    while (start > 0 && isWordUnit(m_text.utf16()[start - 1]))
        --start;
    if (start == end || !m_delegate)
        return false;
    Range word{start, end - start};
    std::vector<std::string> found = m_delegate->completions(*this, {}, word);
    if (found.empty())
        return false;
    return replaceCharactersInRange(word, AttributedString(found.front(), m_typingAttributes));
}

void TextView::keyDown(const Event& event) {
    if (!handleKeyEvent(event))
        View::keyDown(event);
}

// Returns false for a key it leaves to its caller. A field editor leaves Return, Tab and Escape,
// which mean something to the field and not to the text.
bool TextView::handleKeyEvent(const Event& event) {
    // While text is being composed, Escape cancels the composition; this comes before its other
    // meanings, and in a field editor too.
    if (m_composition && event.keyCode() == keycode::Escape) {
        endComposition(false);
        return true;
    }
    bool extend = event.modifierFlags() & ShiftKeyMask;
    bool command = event.modifierFlags() & (CommandKeyMask | ControlKeyMask);
    switch (event.keyCode()) {
    case keycode::LeftArrow:
        command ? moveToBeginningOfDocument(extend) : moveLeft(extend);
        return true;
    case keycode::RightArrow:
        command ? moveToEndOfDocument(extend) : moveRight(extend);
        return true;
    case keycode::UpArrow:
    case keycode::Home:
        moveToBeginningOfDocument(extend);
        return true;
    case keycode::DownArrow:
    case keycode::End:
        moveToEndOfDocument(extend);
        return true;
    case keycode::Delete:
        deleteBackward();
        return true;
    case keycode::ForwardDelete:
        deleteForward();
        return true;
    case keycode::Return:
    case keycode::KeypadEnter:
        if (m_fieldEditor)
            return false;
        insertText("\n");
        return true;
    case keycode::Tab:
        if (m_fieldEditor)
            return false;
        // In a table, Tab and Shift+Tab go from cell to cell; a tab typed there would add a cell to the row.
        if (!command && moveToAdjacentTableCell(!extend))
            return true;
        // Outside a table the tab goes on to the end of the method, which inserts it as a
        // character.
        break;
    case keycode::Escape:
        if (m_fieldEditor)
            return false;
        complete();
        return true;
    default:
        break;
    }
    // Tested before the characters are typed, so a shortcut does not end up in the text. Shortcuts
    // not known here are left to the caller.
    if (command) {
        std::string key = event.charactersIgnoringModifiers();
        if (key == "a")
            selectAll();
        else if (key == "c")
            copy();
        else if (key == "x")
            cut();
        else if (key == "v")
            paste();
        else
            return false;
        return true;
    }
    const std::string& characters = event.characters();
    if (characters == "\x7f") {
        deleteBackward();
        return true;
    }
    // A lone control character is no text, except the tab that was let through above.
    if (characters.empty() ||
        (characters.size() == 1 && static_cast<unsigned char>(characters[0]) < 0x20 && characters[0] != '\t'))
        return false;
    // Function keys arrive as private-use characters.
    size_t offset = 0;
    char32_t first = decodeUtf8(characters, offset);
    if (first >= 0xF700 && first <= 0xF8FF)
        return false;
    insertText(characters);
    return true;
}

// The layout width, the bounds less both insets, has to match the one used for drawing and hit
// testing, or lines would break in different places.
Rect TextView::caretRect(size_t index) const {
    Rect caret = caretRectInAttributedString(m_text, index, bounds().width() - 2 * Inset);
    return {caret.minX() + Inset, caret.minY() + Inset, caret.width(), caret.height()};
}

size_t TextView::characterIndexForPoint(Point point) const {
    return characterIndexInAttributedString(m_text, {point.x - Inset, point.y - Inset}, bounds().width() - 2 * Inset);
}

// The rectangles that cover a range, used for the selection, spelling marks and the underline of
// composed text. An empty range has none, and a range within one line has one.
std::vector<Rect> TextView::lineBands(Range range) const {
    if (range.length == 0)
        return {};
    // The first from the start, the last to the end, those between whole.
    Rect start = caretRect(range.location);
    Rect end = caretRect(range.location + range.length);
    double left = Inset, right = bounds().width() - Inset;
    if (start.minY() == end.minY())
        return {{start.minX(), start.minY(), end.minX() - start.minX(), start.height()}};
    std::vector<Rect> bands{{start.minX(), start.minY(), right - start.minX(), start.height()}};
    // Needed just when whole lines lie between. If the first line spans 5 to 19 and the last
    // begins at 33, one band from 19 to 33 fills the gap.
    if (end.minY() > start.maxY())
        bands.push_back({left, start.maxY(), right - left, end.minY() - start.maxY()});
    bands.push_back({left, end.minY(), end.minX() - left, end.height()});
    return bands;
}

// Draws nothing without segments or a current graphics context. Dashes of length 1 with round caps
// and gaps of 2 look like dots, and the guard restores the stroke colour afterwards.
void strokeSpellingMarks(const std::vector<std::pair<Point, double>>& segments) {
    Graphics* graphics = Graphics::current();
    if (segments.empty() || !graphics)
        return;
    BezierPath marks;
    for (const auto& [start, length] : segments) {
        marks.moveTo(start);
        marks.lineTo({start.x + length, start.y});
    }
    marks.setLineWidth(1);
    marks.setLineDash({1, 2}, 0);
    marks.setLineCapStyle(BezierPath::LineCap::Round);
    Graphics::StateGuard guard(*graphics);
    graphics->setStrokeColor(Color::rgb(1, 0, 0));
    graphics->strokePath(marks);
}

void TextView::setContinuousSpellCheckingEnabled(bool enabled) {
    if (enabled == m_continuousSpellChecking)
        return;
    m_continuousSpellChecking = enabled;
    setNeedsDisplay(true);
}

void TextView::setSpellingChecker(SpellingChecker checker) {
    m_spellingChecker = std::move(checker);
    // The stored results are tied to the text alone, so a new checker has to clear them or the old
    // one's marks would stay.
    invalidateSpelling();
}

int64_t TextView::spellCheckerDocumentTag() const {
    static int64_t nextTag = -1;
    // Zero means that no tag was given yet. The counter is shared, so the first view to ask gets
    // -1 and the next -2.
    if (m_spellTag == 0)
        m_spellTag = nextTag--;
    return m_spellTag;
}

void TextView::invalidateSpelling() {
    m_misspelled.reset();
    setNeedsDisplay(true);
}

// Checks the text when it differs from the text checked last and keeps the result. What is hidden
// around the caret is worked out on each call, because the caret moves without the text changing.
std::vector<Range> TextView::misspelledRanges() const {
    if (!m_continuousSpellChecking || !m_spellingChecker)
        return {};
    const std::string& text = m_text.string();
    if (!m_misspelled || m_checkedText != text) {
        m_misspelled.emplace();
        m_checkedText = text;
        for (const auto& [location, length] : m_spellingChecker(text, spellCheckerDocumentTag())) {
            if (location > text.size())
                continue;
            // The checker counts UTF-8 bytes, the view UTF-16 units: in "é x" the "x" is at byte 3
            // but at unit 2. Results that start past the text are skipped, and those that run past
            // it are cut.
            const size_t start = utf16OffsetFromUtf8Offset(text, location);
            const size_t end = utf16OffsetFromUtf8Offset(text, std::min(text.size(), location + length));
            if (end > start)
                m_misspelled->push_back({start, end - start});
        }
    }
    std::vector<Range> marked;
    const size_t caret = m_selection.location;
    for (const Range& range : *m_misspelled) {
        const size_t end = range.location + range.length;
        // The word still being typed.
        if (m_typingRun && m_selection.length == 0 && range.location < caret && caret <= end)
            continue;
        // Misspellings that overlap composed text are not shown, as that text is not yet accepted.
        if (m_composition && range.location < m_composition->marked.location + m_composition->marked.length &&
            m_composition->marked.location < end)
            continue;
        marked.push_back(range);
    }
    return marked;
}

namespace {

// The text as drawn: in the dark look its colours turned for it (text without a colour in the look's text colour);
// the stored colours stay.
AttributedString shownText(const AttributedString& text) {
    if (!controlLook::appearance().dark)
        return text;
    // The copy is coloured while the original is walked, so adding attributes does not disturb the
    // runs being enumerated.
    MutableAttributedString shown(text);
    text.enumerateAttributes(text.fullRange(), [&](const TextAttributes& attributes, Range range, bool&) {
        shown.addAttribute(Attribute::ForegroundColor,
                           attributes.foregroundColor ? systemColor::adaptedForAppearance(*attributes.foregroundColor)
                                                      : systemColor::text(),
                           range);
        if (attributes.backgroundColor)
            shown.addAttribute(Attribute::BackgroundColor,
                               systemColor::adaptedForAppearance(*attributes.backgroundColor), range);
    });
    return shown;
}

} // namespace

// Paints from back to front: background, selection, text, spelling marks, the line under composed
// text and the caret. The selection has to come before the text, or it would cover it.
void TextView::drawRect(const Rect& dirtyRect) {
    if (m_drawsBackground) {
        systemColor::controlBackground().setFill();
        BezierPath::fillRect(dirtyRect);
    }
    bool focused = window() && window()->firstResponder() == this;
    systemColor::selectedTextBackground(focused).setFill();
    for (const Rect& band : lineBands(m_selection))
        BezierPath::fillRect(band);
    drawAttributedStringInRect(shownText(m_text), bounds().insetBy(Inset, Inset));
    if (m_continuousSpellChecking) {
        std::vector<std::pair<Point, double>> marks;
        for (const Range& range : misspelledRanges())
            for (const Rect& band : lineBands(range))
                marks.emplace_back(Point{band.minX(), band.maxY() - 1}, band.width());
        strokeSpellingMarks(marks);
    }
    if (m_composition) {
        systemColor::insertionPoint().setFill();
        for (const Rect& band : lineBands(m_composition->marked))
            BezierPath::fillRect({band.minX(), band.maxY() - 1, band.width(), 1});
    }
    // The caret shows just in the focused, editable view with nothing selected; otherwise the
    // selection shows the place.
    if (focused && m_selection.length == 0 && m_editable) {
        systemColor::insertionPoint().setFill();
        BezierPath::fillRect(caretRect(m_selection.location));
    }
}

void TextView::mouseDown(const Event& event) {
    size_t index = characterIndexForPoint(convertPointFromView(event.locationInWindow(), nullptr));
    // A click past the last character has no attributes to look up. If the delegate handles a
    // link, the click ends here and the selection stays.
    if (index < m_text.length() && m_delegate) {
        if (const auto& link = m_text.attributesAtIndex(index).link;
            link && m_delegate->clickedOnLink(*this, *link, index))
            return;
    }
    bool extend = event.modifierFlags() & ShiftKeyMask;
    moveTo(index, extend);
    // Read after moveTo: a plain click has put the anchor at the click, while Shift has kept the
    // old one, so dragging extends from the right end.
    size_t anchor = m_anchor;
    auto& app = Application::shared();
    EventMask mask = eventMaskFromType(EventType::LeftMouseDragged) | eventMaskFromType(EventType::LeftMouseUp);
    // Takes the mouse events itself until the button is released or no event comes, so the drag
    // ends within this call.
    while (auto next = app.nextEventMatchingMask(mask)) {
        size_t at = characterIndexForPoint(convertPointFromView(next->locationInWindow(), nullptr));
        setSelectedRange({std::min(anchor, at), std::max(anchor, at) - std::min(anchor, at)});
        // setSelectedRange moved the anchor to the selection's start, which is wrong once the drag
        // has gone to the left of it.
        m_anchor = anchor;
        if (next->type() == EventType::LeftMouseUp)
            break;
    }
}

} // namespace platform
