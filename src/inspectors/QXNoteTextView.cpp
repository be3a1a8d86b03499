/*
 * Applies styles and colours to a note's rich text, pastes into it and scales down oversized
 * pictures. Style commands arrive as named actions registered in the constructor, read the present
 * state through valueForSelectedAttribute, and write the new one to both the selection and the
 * typing attributes. Colour changes take a similar path, with the active colour well choosing the
 * attribute. A change of the text leads to shrinkPictures, which rewrites the text itself and so
 * holds a flag against re-entry. The delegate, when it is a QXTextNoteInspector, supplies extra
 * menu items and takes the key commands this view does not respond to.
 */
#include "inspectors/QXNoteTextView.h"

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXTextNoteInspector.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "utilities/QXCitations.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using platform::Attribute;
using platform::AttributeValue;
using platform::Range;

QXNoteTextView::QXNoteTextView(platform::Rect frame) : platform::TextView(frame) {
    // Routing paste: through pasteFrom is what gets pasted text searched for citation links before
    // it goes in.
    setActionHandler("paste:",
                     [this](platform::UserInterfaceItem*) { pasteFrom(platform::Pasteboard::generalPasteboard()); });
    setActionHandler("superscript:", [this](platform::UserInterfaceItem*) { superscript(); });
    setActionHandler("subscript:", [this](platform::UserInterfaceItem*) { subscript(); });
    setActionHandler("unscript:", [this](platform::UserInterfaceItem*) { unscript(); });
    setActionHandler("underline:", [this](platform::UserInterfaceItem*) { underline(); });
    // Passing this a second time, as the sender, limits the handler to changes of this view's own
    // text.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::TextDidChangeNotification, this, [this](const platform::Notification&) { shrinkPictures(); });
}

// The change handler captures a bare this, so it has to be unregistered before the view goes away.
QXNoteTextView::~QXNoteTextView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// With a selection, the first character alone answers, even if the rest differs, and an empty
// value means that character lacks the attribute. At a caret the order is the character before,
// the character after, then the typing attributes. In "abc" with the caret at 0 there is nothing
// before, so index 0 is asked; at 3, index 2 is asked and then the typing attributes.
AttributeValue QXNoteTextView::valueForSelectedAttribute(Attribute attribute) const {
    const Range selection = selectedRange();
    const auto& text = textStorage();
    AttributeValue value;
    // The empty check comes first because length() - 1 would wrap around on an empty text; the min
    // keeps a caret at the very end on the last character.
    if (!text.empty())
        value = text.attributeAtIndex(attribute, std::min(selection.location, text.length() - 1));
    if (selection.length > 0)
        return value;
    // At an insertion point the character before it lends its attributes, as typing takes them.
    if (!text.empty() && selection.location > 0) {
        AttributeValue before = text.attributeAtIndex(attribute, std::min(selection.location - 1, text.length() - 1));
        if (!std::holds_alternative<std::monostate>(before))
            return before;
    }
    // A caret at the end has no character after it: value was then read from the clamped last
    // index and must not count as a following character.
    if (!std::holds_alternative<std::monostate>(value) && selection.location < text.length())
        return value;
    return typingAttributes().value(attribute);
}

// The text colour wins if both wells are active, and a well that was never set counts as inactive.
std::optional<Attribute> QXNoteTextView::activeWellAttribute() const {
    if (m_foreWell && m_foreWell->isActive())
        return Attribute::ForegroundColor;
    if (m_backWell && m_backWell->isActive())
        return Attribute::BackgroundColor;
    return std::nullopt;
}

platform::Color QXNoteTextView::color() const {
    auto attribute = activeWellAttribute();
    if (!attribute)
        return platform::Color::blackColor();
    auto value = valueForSelectedAttribute(*attribute);
    if (auto* colour = std::get_if<platform::Color>(&value))
        return *colour;
    return platform::Color::blackColor();
}

void QXNoteTextView::changeColor(const platform::Color& chosen) {
    std::optional<platform::Color> colour;
    if (chosen.alphaComponent() >= 0.2)
        colour = chosen;
    auto attribute = activeWellAttribute();
    if (!attribute) {
        if (colour)
            TextView::changeColor(*colour);
        return;
    }
    const Range selection = selectedRange();
    if (selection.length > 0) {
        // The edit is made on a copy of the selected text, which then replaces the original in one
        // step. Only attributes change, so the length is the same and the old selection range
        // still fits when it is set again.
        platform::MutableAttributedString changed(textStorage().attributedSubstringFromRange(selection));
        if (colour)
            changed.addAttribute(*attribute, *colour, changed.fullRange());
        else
            changed.removeAttribute(*attribute, changed.fullRange());
        replaceCharactersInRange(selection, changed);
        setSelectedRange(selection);
    }
    // Typing attributes are updated with or without a selection, so the next typed characters
    // follow the choice too. They are fetched after the replacement in order to build on whatever
    // that edit left in them.
    auto typing = typingAttributes();
    if (colour)
        typing.setValue(*attribute, *colour);
    else
        typing.remove(*attribute);
    setTypingAttributes(typing);
}

// The sign carries the direction: 1 raises, -1 lowers, and 0 drops the attribute, which is the
// base line.
void QXNoteTextView::setScript(int64_t value) {
    setSelectionAttribute(Attribute::Superscript, value);
}

// Follows the same steps as changeColor for integer attributes: change a copy, replace the
// selection, select it again, then update the typing attributes. With only a caret, just the last
// step runs.
void QXNoteTextView::setSelectionAttribute(Attribute attribute, int64_t value) {
    const Range selection = selectedRange();
    if (selection.length > 0) {
        platform::MutableAttributedString changed(textStorage().attributedSubstringFromRange(selection));
        if (value)
            changed.addAttribute(attribute, value, changed.fullRange());
        else
            changed.removeAttribute(attribute, changed.fullRange());
        replaceCharactersInRange(selection, changed);
        setSelectedRange(selection);
    }
    auto typing = typingAttributes();
    if (value)
        typing.setValue(attribute, value);
    else
        typing.remove(attribute);
    setTypingAttributes(typing);
}

// The state at the start of the selection decides for all of it. If the first character is
// underlined and the rest is not, the whole selection loses its underline; the other way round,
// all of it gains one.
void QXNoteTextView::underline() {
    const AttributeValue current = valueForSelectedAttribute(Attribute::UnderlineStyle);
    const auto* style = std::get_if<int64_t>(&current);
    setSelectionAttribute(Attribute::UnderlineStyle, style && *style != platform::UnderlineStyle::None
                                                         ? platform::UnderlineStyle::None
                                                         : platform::UnderlineStyle::Single);
}

// Acts only while this view has the keyboard and the command modifier is held alone. Adding Shift,
// Control or Alternate passes the event to the base class, while modifier bits outside the mask
// are ignored.
bool QXNoteTextView::performKeyEquivalent(const platform::Event& event) {
    constexpr uint64_t modifiers = platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask |
                                   platform::CommandKeyMask;
    auto* window = this->window();
    if (!window || window->firstResponder() != this || (event.modifierFlags() & modifiers) != platform::CommandKeyMask)
        return TextView::performKeyEquivalent(event);
    // Ctrl+B, Ctrl+I and Ctrl+U act as the pane's Bold, Italic and Underline tools.
    std::string key = event.charactersIgnoringModifiers();
    // The cast to unsigned char is required, since tolower is undefined for negative values, which
    // bytes of non-ASCII characters can be. Lower-casing lets "B" match as "b".
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const char* action = key == "b" ? "bold:" : key == "i" ? "italic:" : key == "u" ? "underline:" : nullptr;
    if (!action)
        return TextView::performKeyEquivalent(event);
    // The view's own handler goes first, which covers underline: from the constructor; an action
    // it does not respond to goes to the note editor. The key counts as handled from here on, so
    // true is returned whichever branch ran.
    if (respondsToAction(action))
        performAction(action, nullptr);
    else if (auto* editor = dynamic_cast<QXTextNoteInspector*>(delegate()))
        editor->performAction(action, nullptr);
    return true;
}

namespace {

// A missing attribute, or one of another type, reads as 0, so unstyled text counts as lying on the
// base line.
int64_t scriptLevel(const AttributeValue& value) {
    auto* level = std::get_if<int64_t>(&value);
    return level ? *level : 0;
}

} // namespace

// Lowered text goes straight to raised: level -1 is not above 0, so 1 is set. Level 1 gives 0 and
// returns to the base line.
void QXNoteTextView::superscript() {
    setScript(scriptLevel(valueForSelectedAttribute(Attribute::Superscript)) > 0 ? 0 : 1);
}

// Mirrors superscript: level 1 or 0 becomes -1, and -1 becomes 0.
void QXNoteTextView::subscript() {
    setScript(scriptLevel(valueForSelectedAttribute(Attribute::Superscript)) < 0 ? 0 : -1);
}

void QXNoteTextView::unscript() {
    setScript(0);
}

// The search only inspects the data and sets the flag; the insertion is left to
// readSelectionFromPasteboard. Data that is absent or cannot be parsed skips the search, and the
// paste goes ahead regardless.
void QXNoteTextView::pasteFrom(platform::Pasteboard& pasteboard) {
    if (pasteboard.availableTypeFromArray({platform::PasteboardTypeRTF, platform::PasteboardTypeRTFD})) {
        if (auto data = pasteboard.dataForType(platform::PasteboardTypeRTF)) {
            if (auto text = platform::AttributedString::fromData(*data)) {
                bool found = false;
                text->enumerateAttribute(Attribute::Link, text->fullRange(),
                                         [&](const AttributeValue& value, Range, bool& stop) {
                                             auto* link = std::get_if<platform::TextLink>(&value);
                                             if (link && isCitationLink(*link))
                                                 found = stop = true;
                                         });
                // Set before the text is inserted, so code that reacts to the paste's change
                // already finds it. It is never cleared here; that is left to whoever calls
                // setCitationsDirty.
                if (found)
                    m_citationsDirty = true;
            }
        }
    }
    readSelectionFromPasteboard(pasteboard);
}

// The longer side becomes bound.width and the other keeps the proportion, rounded up and then down
// to an even number. For 1000 x 301 in a 512 square, 301 * 512 / 1000 is 154.1, which becomes 155
// and then 154, giving 512 x 154. A 0 x 0 bound means no limit, and sizes without area come back
// as they are, which also avoids dividing by zero.
platform::Size QXNoteTextView::adjustedSize(platform::Size size, platform::Size bound) {
    if ((bound.width == 0 && bound.height == 0) || (size.width <= bound.width && size.height <= bound.height) ||
        size.width <= 0 || size.height <= 0)
        return size;
    const double B = bound.width;
    platform::Size result;
    if (size.height - size.width > 0)
        result = {std::ceil(float(size.width * B / size.height)), B};
    else
        result = {B, std::ceil(float(size.height * B / size.width))};
    // Even sides, but never none: a 1-point side stays.
    if (result.width >= 2)
        result.width -= std::fmod(std::trunc(result.width), 2.0);
    if (result.height >= 2)
        result.height -= std::fmod(std::trunc(result.height), 2.0);
    return result;
}

// An image that already fits is returned without being redrawn, so it loses no quality.
std::optional<platform::Image> QXNoteTextView::adjustedImage(const std::optional<platform::Image>& image,
                                                             platform::Size bound) {
    if (!image)
        return image;
    const platform::Size size = adjustedSize(image->size(), bound);
    if (size == image->size())
        return image;
    return platform::Image::withSize(size, false, [&](const platform::Rect& rect) {
        auto* graphics = platform::Graphics::current();
        // The context's interpolation setting is put back after drawing, so the high setting does
        // not carry over to later drawing there.
        const auto previous = graphics->imageInterpolation();
        graphics->setImageInterpolation(platform::ImageInterpolation::High);
        image->drawInRect(rect, {}, platform::CompositingOperation::SourceOver, 1);
        graphics->setImageInterpolation(previous);
    });
}

// Works in two passes: the first collects replacements while reading the text, the second applies
// them to a copy that is then installed whole. Nothing is written if no picture is too large,
// which is the usual outcome of a change.
void QXNoteTextView::shrinkPictures() {
    if (m_shrinking)
        return;
    const auto& text = textStorage();
    std::vector<std::pair<Range, platform::AttachmentRef>> replacements;
    text.enumerateAttribute(
        Attribute::Attachment, text.fullRange(), [&](const AttributeValue& value, Range range, bool&) {
            auto* attachment = std::get_if<platform::AttachmentRef>(&value);
            if (!attachment || !*attachment || !(*attachment)->isImage())
                return;
            // Attachments whose contents do not decode as an image are left as they are.
            auto image = platform::Image::withData((*attachment)->contents);
            if (!image)
                return;
            const platform::Size bound{PictureBound, PictureBound};
            if (image->size().width <= bound.width && image->size().height <= bound.height)
                return;
            auto shrunk = adjustedImage(image, bound);
            if (!shrunk)
                return;
            auto replaced = std::make_shared<platform::TextAttachment>(
                platform::TextAttachment::withContents((*attachment)->fileName, shrunk->pngRepresentation()));
            replaced->width = shrunk->size().width;
            replaced->height = shrunk->size().height;
            replacements.emplace_back(range, std::move(replaced));
        });
    if (replacements.empty())
        return;
    // Installing the text may post the same change notification that led here; the flag makes such
    // a nested call return at once.
    m_shrinking = true;
    platform::MutableAttributedString changed(text);
    for (const auto& [range, attachment] : replacements)
        changed.addAttribute(Attribute::Attachment, attachment, range);
    // The text keeps its length, so the undo steps of earlier edits still apply.
    const Range selection = selectedRange();
    // The whole text is exchanged, which can lose the selection, hence saving it before and
    // restoring it after.
    setAttributedString(changed);
    setSelectedRange(selection);
    m_shrinking = false;
}

// Escape is consumed here even if no inspected window is found; every other key goes to the base
// class.
void QXNoteTextView::keyDown(const platform::Event& event) {
    if (event.keyCode() != platform::keycode::Escape) {
        TextView::keyDown(event);
        return;
    }
    auto* window = this->window();
    auto* controller = window ? QXInspectorController::inspectedWindowOf(window) : nullptr;
    if (!controller)
        return;
    auto view = controller->documentView();
    if (!view)
        return;
    // A map is shown inside a scroll view: the map takes the keyboard.
    platform::View* target = view.get();
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(target); scroll && scroll->documentView())
        target = scroll->documentView();
    // The shared pointer in view keeps the document view alive during the switch, as target is
    // only a bare pointer.
    window->makeFirstResponder(target);
}

std::shared_ptr<platform::Menu> QXNoteTextView::menuForEvent(const platform::Event&) {
    auto menu = std::make_shared<platform::Menu>();
    menu->addItemWithTitle(platform::Bundle::main().localizedString("Cut", {}), "cut:");
    menu->addItemWithTitle(platform::Bundle::main().localizedString("Copy", {}), "copy:");
    menu->addItemWithTitle(platform::Bundle::main().localizedString("Paste", {}), "paste:");
    if (auto* editor = dynamic_cast<QXTextNoteInspector*>(delegate()))
        editor->addTextViewMenuItems(*menu);
    return menu;
}

// Both ends count as inside the selection: with location 3 and length 4, clicks at 3 to 7 keep it,
// so Cut and Copy still act on it, and a click at 8 moves the caret there.
void QXNoteTextView::rightMouseDown(const platform::Event& event) {
    if (!window())
        return;
    // The caret goes where the click is, unless the click is inside the selection.
    const size_t index = characterIndexForPoint(convertPointFromView(event.locationInWindow(), nullptr));
    const platform::Range selection = selectedRange();
    if (index < selection.location || index > selection.location + selection.length)
        setSelectedRange({index, 0});
    // The view takes the keyboard before the menu opens, since the items are created with an
    // action but no target.
    window()->makeFirstResponder(this);
    platform::popUpContextMenu(*menuForEvent(event), *window(), event.locationInWindow());
}
