#pragma once

#include "platform/text/Range.h"
#include "platform/ui/Event.h"

#include <string>

namespace platform {

// The one-line text editor that a text field edits through while it is first responder: the text, the
// selection (in UTF-16 units, never splitting a surrogate pair) and the editing keys.
class FieldEditor {
public:
    explicit FieldEditor(const std::string& text = {});

    std::string string() const;
    void setString(const std::string& text);
    Range selectedRange() const { return m_selection; }
    void setSelectedRange(Range range);
    size_t length() const { return m_text.size(); }

    // Replaces the selection; control characters other than tab are dropped, line breaks end at the field.
    void insertText(const std::string& text);
    void deleteBackward();
    void deleteForward();
    void moveLeft(bool extend = false);
    void moveRight(bool extend = false);
    void moveToBeginning(bool extend = false);
    void moveToEnd(bool extend = false);
    void selectAll() { m_selection = {0, m_text.size()}; }
    std::string selectedText() const;

    // Applies an editing key; false for keys it does not handle (Return, Tab, Escape and the like).
    bool handleKeyEvent(const Event& event);

private:
    size_t previousBoundary(size_t index) const;
    size_t nextBoundary(size_t index) const;
    void moveTo(size_t index, bool extend);

    std::u16string m_text;
    Range m_selection{0, 0};
    size_t m_anchor = 0;
};

} // namespace platform
