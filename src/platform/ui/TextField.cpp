/*
 * Shows a string as a label or an editable box, and edits it by lending the keyboard to a TextView
 * while the field is first responder. A non-null m_editor means an edit session is live:
 * becomeFirstResponder opens it, endEditing closes it, and the key, mouse, action and drawing code
 * branch on it. Keys and edit actions go to the editor first; when its text differs afterwards,
 * didEdit copies the text into the field and tells observers. Drawing and click placement share
 * textRect and the same width measurement, so the caret lands where the text is drawn.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace platform {

TextField::TextField(Rect frame) : Control(frame) {
    cell().setEditable(true);
    cell().setAlignment(TextAlignment::Left);
    setStringValue("");
}

std::vector<std::string> TextField::accessibilityAttributeNames() {
    return AccessibilityAddingNames(Control::accessibilityAttributeNames(),
                                    {AccessibilityTitleAttribute, AccessibilityValueAttribute});
}

AccessibilityValue TextField::accessibilityAttributeValue(const std::string& attribute) {
    // An editable field takes its title from its label, since its text is already reported as the
    // value; a field that can't be edited is titled by the text it shows.
    if (attribute == AccessibilityTitleAttribute)
        return isEditable() ? accessibilityLabel() : stringValue();
    if (attribute == AccessibilityValueAttribute)
        return stringValue();
    if (attribute == AccessibilityEnabledAttribute)
        return isEnabled();
    return Control::accessibilityAttributeValue(attribute);
}

std::shared_ptr<TextField> TextField::labelWithString(std::string text) {
    auto field = std::make_shared<TextField>();
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setStringValue(std::move(text));
    // Measured only after the text is in the cell, so that the frame fits it.
    Size size = field->cell().cellSize();
    field->setFrameSize({size.width, size.height});
    return field;
}

// Rounds the text width up and adds 6, but never goes below least: a width of 40.2 gives 47, or 60
// when least is 60.
double TextField::fittingWidth(double least) const {
    return std::max(least, std::ceil(controlLook::labelWidth(stringValue(), font())) + 6);
}

std::shared_ptr<TextField> TextField::textFieldWithString(std::string text) {
    auto field = std::make_shared<TextField>(Rect{0, 0, 96, 22});
    field->setStringValue(std::move(text));
    return field;
}

void TextField::setEditable(bool editable) {
    cell().setEditable(editable);
    setNeedsDisplay(true);
}

void TextField::setBezeled(bool bezeled) {
    m_bezeled = bezeled;
    setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws) {
    m_drawsBackground = draws;
    setNeedsDisplay(true);
}

void TextField::setBackgroundColor(const Color& color) {
    m_backgroundColor = color;
    setNeedsDisplay(true);
}

Color TextField::backgroundColor() const {
    // The fallback is looked up on every call rather than stored, so a field with no colour of its
    // own follows whatever controlLook currently returns.
    return m_backgroundColor.value_or(controlLook::textBackground());
}

Color TextField::textColor() const {
    return m_textColor.value_or(controlLook::text(true));
}

void TextField::setTextColor(const Color& color) {
    m_textColor = color;
    setNeedsDisplay(true);
}

void TextField::setPlaceholderString(std::string text) {
    m_placeholder = std::move(text);
    setNeedsDisplay(true);
}

bool TextField::becomeFirstResponder() {
    if (!isSelectable())
        return false;
    // Kept for abortEditing, which puts this text back.
    m_textAtBegin = stringValue();
    // The window's editor is preferred; without a window, or when it gives none, the field creates
    // its own once and keeps it for later sessions. m_editor only points at the editor and doesn't
    // own it.
    m_editor = window() ? window()->fieldEditor(true, this) : nullptr;
    if (!m_editor) {
        if (!m_ownEditor) {
            m_ownEditor = std::make_shared<TextView>();
            m_ownEditor->setFieldEditor(true);
            m_ownEditor->setRichText(false);
        }
        m_editor = m_ownEditor.get();
    }
    m_editor->setEditable(isEditable());
    m_editor->setString(m_textAtBegin);
    // Clears the undo history after the text is loaded, so undo can't step back past the start of
    // this session.
    m_editor->undoManager().removeAllActions();
    m_editor->selectAll();
    // The click that starts an edit keeps the text selected.
    m_selectAllOnClick =
        window() && window()->currentEvent() && window()->currentEvent()->type() == EventType::LeftMouseDown;
    if (isEditable())
        NotificationCenter::defaultCenter().post(ControlTextDidBeginEditingNotification, this);
    setNeedsDisplay(true);
    return true;
}

bool TextField::resignFirstResponder() {
    endEditing();
    return true;
}

// Commits the editor's text and closes the session. Returns false when none is live, so resigning
// after Return has already ended the edit posts no second notification.
bool TextField::endEditing() {
    if (!m_editor)
        return false;
    std::string text = m_editor->string();
    m_editor->undoManager().removeAllActions();
    // Cleared before the notification goes out, so observers find the field no longer editing and
    // a nested call returns at once.
    m_editor = nullptr;
    setStringValue(text);
    setNeedsDisplay(true);
    if (isEditable())
        NotificationCenter::defaultCenter().post(ControlTextDidEndEditingNotification, this);
    return true;
}

// Restores the text from the start of the session but leaves the session open, with everything
// selected. No notification is posted here.
void TextField::abortEditing() {
    if (!m_editor)
        return;
    m_editor->setString(m_textAtBegin);
    m_editor->selectAll();
    setStringValue(m_textAtBegin);
    setNeedsDisplay(true);
}

void TextField::selectText() {
    if (window() && window()->firstResponder() != this)
        window()->makeFirstResponder(this);
    // Tested after the focus change because becomeFirstResponder is what sets m_editor; a field
    // that refuses focus has nothing to select.
    if (m_editor) {
        m_editor->selectAll();
        setNeedsDisplay(true);
    }
}

namespace {

bool isEditingAction(const std::string& action) {
    static const char* const actions[] = {"cut:", "copy:", "paste:", "selectAll:", "undo:", "redo:"};
    return std::any_of(std::begin(actions), std::end(actions), [&](const char* a) { return action == a; });
}

} // namespace

bool TextField::respondsToAction(const std::string& action) const {
    return (m_editor && isEditingAction(action)) || Control::respondsToAction(action);
}

bool TextField::performAction(const std::string& action, UserInterfaceItem* sender) {
    if (!m_editor || !isEditingAction(action))
        return Control::performAction(action, sender);
    std::string before = m_editor->string();
    bool done = m_editor->performAction(action, sender);
    // Copying or selecting all leaves the text as it was, so only a real difference counts as an
    // edit.
    if (m_editor->string() != before)
        didEdit();
    setNeedsDisplay(true);
    return done;
}

void TextField::didEdit() {
    // Keeps the field's value in step during the session, before observers and the action run, so
    // both read the new text.
    setObjectValue(m_editor->string());
    setNeedsDisplay(true);
    NotificationCenter::defaultCenter().post(ControlTextDidChangeNotification, this);
    if (isContinuous())
        sendAction();
}

void TextField::keyDown(const Event& event) {
    m_selectAllOnClick = false;
    if (!m_editor) {
        Control::keyDown(event);
        return;
    }
    if (event.keyCode() == keycode::Return || event.keyCode() == keycode::KeypadEnter || event.characters() == "\r") {
        // The value is committed before the action is sent, so its target reads the final text. If
        // the field still has focus afterwards, a new session starts with all the text selected;
        // if the action moved focus, none does.
        endEditing();
        sendAction();
        if (window() && window()->firstResponder() == this)
            becomeFirstResponder();
        return;
    }
    if (event.keyCode() == keycode::Escape) {
        abortEditing();
        return;
    }
    if (!isEditable()) {
        // Selectable text still moves its selection and copies.
        bool command = event.modifierFlags() & (CommandKeyMask | ControlKeyMask);
        std::string key = event.charactersIgnoringModifiers();
        bool navigation = event.keyCode() == keycode::LeftArrow || event.keyCode() == keycode::RightArrow ||
                          event.keyCode() == keycode::Home || event.keyCode() == keycode::End;
        if (navigation || (command && (key == "a" || key == "c"))) {
            m_editor->handleKeyEvent(event);
            setNeedsDisplay(true);
            return;
        }
        Control::keyDown(event);
        return;
    }
    std::string before = m_editor->string();
    Range selection = m_editor->selectedRange();
    if (!m_editor->handleKeyEvent(event)) {
        Control::keyDown(event);
        return;
    }
    if (m_editor->string() != before)
        didEdit();
    else if (m_editor->selectedRange().location != selection.location ||
             m_editor->selectedRange().length != selection.length)
        setNeedsDisplay(true);
}

void TextField::mouseDown(const Event& event) {
    if (!m_editor) {
        Control::mouseDown(event);
        return;
    }
    // The flag works once: the click that opened the session is swallowed here, and the next one
    // places the caret.
    if (std::exchange(m_selectAllOnClick, false))
        return;
    // A click in an edited field places the caret at the nearest character boundary.
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    std::string text = m_editor->string();
    double x = local.x - textRect().minX();
    size_t best = 0;
    // Starts with the caret before the first character, then measures every longer prefix. With
    // prefix widths 7 and 14 and a click at 10, the distances are 10, 3 and 4, so the caret goes
    // to 1. A tie keeps the earlier position.
    double bestDistance = std::abs(x);
    size_t units = utf16Length(text);
    for (size_t i = 1; i <= units; ++i) {
        double w = controlLook::labelWidth(substringWithRange(text, {0, i}), font());
        if (std::abs(w - x) < bestDistance) {
            bestDistance = std::abs(w - x);
            best = i;
        }
    }
    m_editor->setSelectedRange({best, 0});
    setNeedsDisplay(true);
}

void TextField::resetCursorRects() {
    if (isSelectable())
        addCursorRect(bounds(), Cursor::IBeamCursor());
}

Rect TextField::textRect() const {
    // With a bezel, a 96 by 22 field leaves 88 by 20 for text.
    return bounds().insetBy(m_bezeled ? 4 : 2, 1);
}

void TextField::drawRect(const Rect&) {
    bool enabled = isEnabled();
    if (m_bezeled) {
        controlLook::drawBezel(bounds(), m_drawsBackground ? backgroundColor() : Color::clearColor(),
                               m_editor && isEditable() ? controlLook::accent() : controlLook::border(enabled), 2);
    } else if (m_drawsBackground) {
        backgroundColor().setFill();
        BezierPath::fillRect(bounds());
    }
    Rect text = textRect();
    std::string shown = m_editor ? m_editor->string() : stringValue();
    // The placeholder shows only outside a session; an empty field being edited goes on to draw
    // its caret.
    if (shown.empty() && !m_editor) {
        controlLook::drawLabel(m_placeholder, text, font(), systemColor::secondaryText(), TextAlignment::Left);
        return;
    }
    if (m_editor) {
        Range selection = m_editor->selectedRange();
        double start = controlLook::labelWidth(substringWithRange(shown, {0, selection.location}), font());
        double end =
            controlLook::labelWidth(substringWithRange(shown, {0, selection.location + selection.length}), font());
        double lineHeight = std::ceil(font().pointSize() * 1.25);
        // One rectangle serves as selection and caret. With characters 7 wide, selecting two after
        // the first gives a band from 7 to 21; an empty selection gives a caret 1 wide. It is
        // filled before the label so the text stays on top.
        Rect band{text.minX() + start, std::round(text.midY() - lineHeight / 2), std::max(1.0, end - start),
                  lineHeight};
        if (selection.length > 0)
            systemColor::selectedTextBackground(true).setFill();
        else
            controlLook::text(true).setFill();
        if (selection.length > 0 || isEditable())
            BezierPath::fillRect(band);
    }
    // Declared at function level so that the scope, when opened, lasts through the drawLabel call
    // below.
    std::optional<controlLook::DocumentTextScope> documentText;
    if (showsDocumentText())
        documentText.emplace();
    controlLook::drawLabel(shown, text, font(), enabled ? textColor() : controlLook::text(false),
                           alignment() == TextAlignment::Natural ? TextAlignment::Left : alignment());
}

} // namespace platform
