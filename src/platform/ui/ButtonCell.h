#pragma once

#include "platform/text/AttributedString.h"
#include "platform/ui/Cell.h"

namespace platform {

enum class ButtonType { MomentaryPushIn, PushOnPushOff, Toggle, Switch, Radio, MomentaryChange, OnOff, MomentaryLight };
enum class BezelStyle { Rounded, RegularSquare, SmallSquare, Recessed, Inline };

// What a button cell shows of its picture: the picture in place of an empty title, or the picture alone, the title
// then being only what the button says to assistive applications (a cell without a picture still shows its title).
enum class CellImagePosition { InPlaceOfEmptyTitle, ImageOnly };

// How a button cell shows that it is on; the values combine.
inline constexpr uint64_t NoCellMask = 0;
inline constexpr uint64_t ContentsCellMask = 1;         // the alternate title
inline constexpr uint64_t PushInCellMask = 2;           // the bezel pushed in
inline constexpr uint64_t ChangeGrayCellMask = 4;       // a grey face
inline constexpr uint64_t ChangeBackgroundCellMask = 8; // a face in the selection colour

// The cell of buttons: push buttons (momentary or keeping their state), check boxes (switches, with an
// optional mixed state) and radio buttons.
class ButtonCell : public Cell {
public:
    explicit ButtonCell(std::string title = {}) : Cell(std::move(title)) {}
    std::shared_ptr<Cell> copy() const override { return std::make_shared<ButtonCell>(*this); }

    ButtonType buttonType() const { return m_type; }
    // A new type brings back that type's way of showing its state.
    void setButtonType(ButtonType type) {
        m_type = type;
        m_showsStateBy.reset();
    }
    // Push buttons that keep their state push in and show their alternate title by default; check boxes
    // and radio buttons show it by their box whatever the mask.
    uint64_t showsStateBy() const;
    void setShowsStateBy(uint64_t mask) { m_showsStateBy = mask; }
    // The title with its text attributes; a plain title gives itself in the cell's font, centred.
    AttributedString attributedTitle() const;
    // Sets the title to the text, drawn with these attributes until a plain title replaces it.
    void setAttributedTitle(AttributedString title);
    bool hasAttributedTitle() const { return m_attributedTitle && m_attributedTitle->string() == title(); }
    // A plain title, which drops the attributes.
    void setTitle(std::string title) {
        Cell::setTitle(std::move(title));
        m_attributedTitle.reset();
    }
    BezelStyle bezelStyle() const { return m_bezel; }
    void setBezelStyle(BezelStyle style) { m_bezel = style; }
    CellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(CellImagePosition position) { m_imagePosition = position; }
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
    void drawTitle(const std::string& text, const Rect& rect, const Color& ink, TextAlignment alignment) const;

    ButtonType m_type = ButtonType::MomentaryPushIn;
    std::optional<uint64_t> m_showsStateBy;
    std::optional<AttributedString> m_attributedTitle;
    BezelStyle m_bezel = BezelStyle::Rounded;
    bool m_bordered = true;
    CellImagePosition m_imagePosition = CellImagePosition::InPlaceOfEmptyTitle;
    std::string m_alternateTitle;
    std::string m_keyEquivalent;
    uint64_t m_keyModifiers = 0;
};

} // namespace platform
