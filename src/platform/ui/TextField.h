#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>

namespace platform {

inline constexpr const char* ControlTextDidBeginEditingNotification = "ControlTextDidBeginEditingNotification";
inline constexpr const char* ControlTextDidChangeNotification = "ControlTextDidChangeNotification";
inline constexpr const char* ControlTextDidEndEditingNotification = "ControlTextDidEndEditingNotification";
// The role of an editable field to assistive applications.
inline constexpr const char* AccessibilityTextFieldRole = "AXTextField";

// A single-line text field: a label, or editable text that is edited through its window's field editor
// while the field is first responder. Return ends the edit, selects the text and sends the action; Tab moves on
// along the key-view loop (ending the edit); Escape restores the text the edit began with.
class TextField : public Control {
public:
    explicit TextField(Rect frame = {});
    static std::shared_ptr<TextField> labelWithString(std::string text);
    static std::shared_ptr<TextField> textFieldWithString(std::string text);
    // The width of a label that shows its whole text, at least `least`.
    double fittingWidth(double least = 0) const;

    bool isEditable() const { return cell().isEditable(); }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable || isEditable(); }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    // Unless set, the look's text background and text colour.
    Color backgroundColor() const;
    void setBackgroundColor(const Color& color);
    Color textColor() const;
    void setTextColor(const Color& color);
    const std::string& placeholderString() const { return m_placeholder; }
    // Whether the field shows the document's own text (a branch's title), which may be longer than the field holds;
    // an editable field's text always is.
    bool showsDocumentText() const { return m_documentText || isEditable(); }
    void setShowsDocumentText(bool shows) { m_documentText = shows; }
    void setPlaceholderString(std::string text);

    // The field editor while editing; null otherwise.
    TextView* currentEditor() { return m_editor; }
    // Ends the edit, keeping the text; false when not editing.
    virtual bool endEditing();
    // Ends the edit and restores the old text.
    void abortEditing();
    void selectText();

    // While editing, the editing actions of the menus (cut, copy, paste, select all, undo, redo) act in
    // the field editor.
    bool respondsToAction(const std::string& action) const override;
    bool performAction(const std::string& action, UserInterfaceItem* sender) override;

    bool acceptsFirstResponder() const override { return isSelectable() && Control::acceptsFirstResponder(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const Event& event) override;
    void mouseDown(const Event& event) override;
    void resetCursorRects() override;
    void drawRect(const Rect& dirtyRect) override;
    // A label is static text to assistive applications, named by what it shows; an editable field is a text
    // field named by its accessibility label, its text the value. A bezeled field that cannot be edited is left out.
    bool accessibilityIsIgnored() override { return !isEditable() && isBezeled(); }
    std::string accessibilityRole() const override {
        return isEditable() ? AccessibilityTextFieldRole : AccessibilityStaticTextRole;
    }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;

protected:
    Rect textRect() const;
    // The editor's text changed: the value follows and the change is told.
    void didEdit();

private:
    bool m_selectable = false;
    bool m_bezeled = true;
    bool m_documentText = false;
    bool m_drawsBackground = true;
    std::optional<Color> m_backgroundColor;
    std::optional<Color> m_textColor;
    std::string m_placeholder;
    TextView* m_editor = nullptr;
    // The editor of a field outside any window.
    std::shared_ptr<TextView> m_ownEditor;
    std::string m_textAtBegin;
    bool m_selectAllOnClick = false;
};

} // namespace platform
