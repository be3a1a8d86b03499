#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UserInterfaceItem.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Responder;
class View;

// The value, state and look of one control element, drawn into a frame of a view. Controls hold one;
// matrices hold a grid of them.
class Cell : public UserInterfaceItem {
public:
    Cell() = default;
    explicit Cell(std::string title) : m_title(std::move(title)) {}
    ~Cell() override = default;
    virtual std::shared_ptr<Cell> copy() const { return std::make_shared<Cell>(*this); }

    // The value: an object, read as text or numbers as needed.
    const PropertyValue& objectValue() const { return m_value; }
    void setObjectValue(PropertyValue value) { m_value = std::move(value); }
    std::string stringValue() const;
    void setStringValue(std::string value) { m_value = std::move(value); }
    int64_t integerValue() const;
    void setIntegerValue(int64_t value) { m_value = value; }
    double doubleValue() const;
    void setDoubleValue(double value) { m_value = value; }

    ControlStateValue state() const { return m_state; }
    void setState(ControlStateValue state);
    bool allowsMixedState() const { return m_allowsMixed; }
    void setAllowsMixedState(bool allows) { m_allowsMixed = allows; }
    // The state a click moves to: off, on, and mixed (when allowed) in turn.
    ControlStateValue nextState() const;
    void setNextState() { setState(nextState()); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image) { m_image = std::move(image); }
    const Font& font() const { return m_font; }
    void setFont(Font font) { m_font = std::move(font); }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    const std::string& action() const override { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    int64_t tag() const override { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(std::weak_ptr<Responder> target) { m_target = std::move(target); }
    const PropertyValue& representedObject() const { return m_representedObject; }
    void setRepresentedObject(PropertyValue object) { m_representedObject = std::move(object); }

    // Draws the cell into `frame` of the view (in its coordinates, in the current context).
    virtual void drawWithFrame(const Rect& frame, View& view);
    // The size the cell needs.
    virtual Size cellSize() const;

private:
    PropertyValue m_value;
    ControlStateValue m_state = ControlStateValue::Off;
    bool m_allowsMixed = false;
    std::string m_title;
    std::optional<Image> m_image;
    Font m_font = Font::systemFont();
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_editable = false;
    std::string m_action;
    int64_t m_tag = 0;
    std::weak_ptr<Responder> m_target;
    PropertyValue m_representedObject;
};

} // namespace platform
