#pragma once

#include "platform/ui/Cell.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

// A view that shows a value through its cell and sends an action to a target (or along the responder
// chain) when the user changes it. Value setters that change nothing do nothing.
class Control : public View, public UserInterfaceItem {
public:
    explicit Control(Rect frame = {}, std::shared_ptr<Cell> cell = std::make_shared<Cell>());

    Cell& cell() const { return *m_cell; }
    void setCell(std::shared_ptr<Cell> cell);

    const PropertyValue& objectValue() const { return m_cell->objectValue(); }
    void setObjectValue(PropertyValue value);
    std::string stringValue() const { return m_cell->stringValue(); }
    void setStringValue(std::string value) { setObjectValue(std::move(value)); }
    int64_t integerValue() const { return m_cell->integerValue(); }
    void setIntegerValue(int64_t value) { setObjectValue(value); }
    double doubleValue() const { return m_cell->doubleValue(); }
    virtual void setDoubleValue(double value) { setObjectValue(value); }

    const std::string& action() const override { return m_cell->action(); }
    void setAction(std::string action) { m_cell->setAction(std::move(action)); }
    int64_t tag() const override { return m_cell->tag(); }
    void setTag(int64_t tag) { m_cell->setTag(tag); }
    std::shared_ptr<Responder> target() const { return m_cell->target(); }
    void setTarget(std::weak_ptr<Responder> target) { m_cell->setTarget(std::move(target)); }

    bool isEnabled() const { return m_cell->isEnabled(); }
    void setEnabled(bool enabled);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    const Font& font() const { return m_cell->font(); }
    void setFont(Font font);
    TextAlignment alignment() const { return m_cell->alignment(); }
    void setAlignment(TextAlignment alignment);
    bool refusesFirstResponder() const { return m_refusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { m_refusesFirstResponder = refuses; }

    // Sends the action through the application; true when someone performed it.
    bool sendAction();
    bool sendAction(const std::string& action, Responder* target);
    // Acts as though clicked.
    virtual void performClick();
    void sizeToFit();

    bool acceptsFirstResponder() const override { return isEnabled() && !m_refusesFirstResponder && !isHidden(); }
    void drawRect(const Rect& dirtyRect) override;
    bool acceptsFirstMouse(const Event&) const override { return true; }

protected:
    // Tracks the mouse from a down until the up: `moved` hears whether the mouse is over the control and
    // where, at the down, each drag and the up; returns whether the up happened inside.
    bool trackMouse(const Event& down, const std::function<void(bool inside, Point local)>& moved);

private:
    std::shared_ptr<Cell> m_cell;
    bool m_continuous = false;
    bool m_refusesFirstResponder = false;
};

} // namespace platform
