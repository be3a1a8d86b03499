#pragma once

#include "platform/ui/Cell.h"

namespace platform {

enum class ButtonType { MomentaryPushIn, PushOnPushOff, Toggle, Switch, Radio, MomentaryChange, OnOff, MomentaryLight };
enum class BezelStyle { Rounded, RegularSquare, SmallSquare, Recessed, Inline };

// The cell of buttons: push buttons (momentary or keeping their state), check boxes (switches, with an
// optional mixed state) and radio buttons.
class ButtonCell : public Cell {
public:
    explicit ButtonCell(std::string title = {}) : Cell(std::move(title)) {}
    std::shared_ptr<Cell> copy() const override { return std::make_shared<ButtonCell>(*this); }

    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type) { m_type = type; }
    BezelStyle bezelStyle() const { return m_bezel; }
    void setBezelStyle(BezelStyle style) { m_bezel = style; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    const std::string& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(std::string title) { m_alternateTitle = std::move(title); }
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    uint64_t keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(uint64_t mask) { m_keyModifiers = mask; }

    // Whether a click changes the state.
    bool keepsState() const;
    bool isCheckOrRadio() const { return m_type == ButtonType::Switch || m_type == ButtonType::Radio; }

    void drawWithFrame(const Rect& frame, View& view) override;
    Size cellSize() const override;

private:
    ButtonType m_type = ButtonType::MomentaryPushIn;
    BezelStyle m_bezel = BezelStyle::Rounded;
    bool m_bordered = true;
    std::string m_alternateTitle;
    std::string m_keyEquivalent;
    uint64_t m_keyModifiers = 0;
};

} // namespace platform
