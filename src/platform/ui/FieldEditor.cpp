/*
 * Edits a line of text held as UTF-16, converting from and to UTF-8 at its public edges. All
 * changes to part of the text go through insertText, which replaces the selection; deleting means
 * selecting the doomed characters and inserting nothing. Caret movement goes through moveTo, where
 * m_anchor is the end that stays put while a selection is extended. Key events are mapped onto
 * these same operations.
 */
#include "platform/ui/FieldEditor.h"

#include "platform/text/TextUtilities.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>

namespace platform {

namespace {
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

FieldEditor::FieldEditor(const std::string& text) {
    setString(text);
}

std::string FieldEditor::string() const {
    return utf16ToUtf8(m_text);
}

void FieldEditor::setString(const std::string& text) {
    m_text = utf8ToUtf16(text);
    m_selection = {m_text.size(), 0};
    m_anchor = m_text.size();
}

// Clamps the range to the text, then widens it to whole surrogate pairs. The length is limited
// before it is added so that a huge value cannot overflow: in a text of 5 units, location 3 with
// the largest length gives 3 + 5, cut to 5, hence {3, 2}. An empty range inside a pair ends up
// selecting that pair.
void FieldEditor::setSelectedRange(Range range) {
    size_t start = std::min(range.location, m_text.size());
    size_t end = std::min(start + std::min(range.length, m_text.size()), m_text.size());
    if (start < m_text.size() && isLowSurrogate(m_text[start]))
        --start;
    if (end < m_text.size() && isLowSurrogate(m_text[end]))
        ++end;
    m_selection = {start, end - start};
    m_anchor = start;
}

std::string FieldEditor::selectedText() const {
    return utf16ToUtf8(m_text.substr(m_selection.location, m_selection.length));
}

void FieldEditor::insertText(const std::string& text) {
    std::string clean;
    size_t offset = 0;
    while (offset < text.size()) {
        char32_t c = decodeUtf8(text, offset);
        // Line breaks must become spaces before the control test below, which would otherwise drop
        // them and join the words. A "\r\n" gives two spaces.
        if (c == '\n' || c == '\r')
            c = ' ';
        if (c < 0x20 && c != '\t')
            continue;
        if (c == 0x7F)
            continue;
        appendUtf8(clean, c);
    }
    std::u16string inserted = utf8ToUtf16(clean);
    m_text.replace(m_selection.location, m_selection.length, inserted);
    // The caret lands after the new text, counted in UTF-16 units rather than in the bytes of the
    // argument.
    m_selection = {m_selection.location + inserted.size(), 0};
    m_anchor = m_selection.location;
}

// Steps back one code point, not one unit. With "a" followed by a surrogate pair, index 3 goes to
// 2, finds the low half and goes on to 1.
size_t FieldEditor::previousBoundary(size_t index) const {
    if (index == 0)
        return 0;
    --index;
    if (index > 0 && isLowSurrogate(m_text[index]))
        --index;
    return index;
}

size_t FieldEditor::nextBoundary(size_t index) const {
    if (index >= m_text.size())
        return m_text.size();
    ++index;
    if (index < m_text.size() && isLowSurrogate(m_text[index]))
        ++index;
    return index;
}

// With no selection, the character before the caret is selected first. At the start of the text
// that range is empty and nothing changes.
void FieldEditor::deleteBackward() {
    if (m_selection.length == 0) {
        size_t start = previousBoundary(m_selection.location);
        m_selection = {start, m_selection.location - start};
    }
    insertText({});
}

void FieldEditor::deleteForward() {
    if (m_selection.length == 0)
        m_selection.length = nextBoundary(m_selection.location) - m_selection.location;
    insertText({});
}

// Expects an index that is within the text and on a character boundary, as it does no clamping.
// With the anchor at 2, extending to 5 selects {2, 3}, and extending on to 1 flips it to {1, 1}.
void FieldEditor::moveTo(size_t index, bool extend) {
    if (!extend) {
        m_selection = {index, 0};
        m_anchor = index;
        return;
    }
    size_t a = std::min(m_anchor, index), b = std::max(m_anchor, index);
    m_selection = {a, b - a};
}

void FieldEditor::moveLeft(bool extend) {
    size_t caret = m_selection.location;
    // The moving end is the one opposite the anchor. With anchor 2 and selection {2, 3} it is 5,
    // so extending left shrinks the selection to {2, 2}.
    if (extend && m_selection.length && m_anchor == m_selection.location)
        caret = m_selection.location + m_selection.length;
    // A plain arrow only collapses the selection to its edge, without stepping a character
    // further.
    if (!extend && m_selection.length) {
        moveTo(m_selection.location, false);
        return;
    }
    moveTo(previousBoundary(caret), extend);
}

void FieldEditor::moveRight(bool extend) {
    size_t caret = m_selection.location + m_selection.length;
    // Mirror of moveLeft: an anchor at the right end makes the left end the moving one, so {2, 3}
    // anchored at 5 becomes {3, 2}.
    if (extend && m_selection.length && m_anchor != m_selection.location)
        caret = m_selection.location;
    if (!extend && m_selection.length) {
        moveTo(m_selection.location + m_selection.length, false);
        return;
    }
    moveTo(nextBoundary(caret), extend);
}

void FieldEditor::moveToBeginning(bool extend) {
    moveTo(0, extend);
}
void FieldEditor::moveToEnd(bool extend) {
    moveTo(m_text.size(), extend);
}

// Tries key codes first, then command shortcuts, then typed text. A false result leaves the text
// and selection untouched, so the caller can act on the key itself.
bool FieldEditor::handleKeyEvent(const Event& event) {
    bool shift = event.modifierFlags() & ShiftKeyMask;
    bool command = event.modifierFlags() & (CommandKeyMask | ControlKeyMask);
    switch (event.keyCode()) {
    case keycode::Delete:
        deleteBackward();
        return true;
    case keycode::ForwardDelete:
        deleteForward();
        return true;
    case keycode::LeftArrow:
        command ? moveToBeginning(shift) : moveLeft(shift);
        return true;
    case keycode::RightArrow:
        command ? moveToEnd(shift) : moveRight(shift);
        return true;
    case keycode::Home:
    case keycode::UpArrow:
        moveToBeginning(shift);
        return true;
    case keycode::End:
    case keycode::DownArrow:
        moveToEnd(shift);
        return true;
    case keycode::Return:
    case keycode::KeypadEnter:
    case keycode::Tab:
    case keycode::Escape:
        return false;
    default:
        break;
    }
    if (command) {
        std::string key = event.charactersIgnoringModifiers();
        auto& pasteboard = Pasteboard::generalPasteboard();
        if (key == "a") {
            selectAll();
        } else if (key == "c" || key == "x") {
            // Copy or cut with nothing selected counts as handled but leaves the pasteboard's
            // contents alone.
            if (m_selection.length == 0)
                return true;
            pasteboard.declareTypes({PasteboardTypeString}, nullptr);
            pasteboard.setStringForType(selectedText(), PasteboardTypeString);
            if (key == "x")
                insertText({});
        } else if (key == "v") {
            if (auto text = pasteboard.stringForType(PasteboardTypeString))
                insertText(*text);
        } else {
            return false;
        }
        return true;
    }
    const std::string& characters = event.characters();
    // The cast matters where char is signed: the lead byte of a non-ASCII character would be
    // negative and pass for a control character.
    if (characters.empty() || static_cast<unsigned char>(characters[0]) < 0x20 || characters[0] == 0x7F)
        return false;
    // Function keys arrive as private-use characters.
    size_t offset = 0;
    char32_t first = decodeUtf8(characters, offset);
    if (first >= 0xF700 && first <= 0xF8FF)
        return false;
    insertText(characters);
    return true;
}

} // namespace platform
