#pragma once

#include "platform/text/AttributedString.h"
#include "platform/ui/Cell.h"

class HSOutlineTextCell;

// One text note under a branch title in the outline: a yellow card with a lifted-corner shadow. A note
// taller than the cap is shown collapsed with a "Show more..." bar; a click on the bar expands it.
class HSOutlineTextNoteCell : public platform::Cell {
public:
    static constexpr double Cap = 100;

    HSOutlineTextNoteCell() = default;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<HSOutlineTextNoteCell>(*this); }

    const platform::AttributedString& text() const { return m_text; }
    void setText(const platform::AttributedString& text);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    // The measured text area (width less 6; height capped at the bounds' height less 6; 20 without text).
    platform::Size noteSize() const { return m_noteSize; }
    // The outline cell that hears toggleNote: (not owned).
    HSOutlineTextCell* owner() const { return m_owner; }
    void setOwner(HSOutlineTextCell* owner) { m_owner = owner; }

    platform::Size cellSizeForBounds(const platform::Rect& bounds);
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    // A click on the foot of a note that can be toggled flips it and tells the owner; true when taken.
    bool trackMouse(platform::Point pointInView, const platform::Rect& frame);

private:
    platform::AttributedString m_text;
    bool m_expanded = false;
    platform::Size m_noteSize;
    platform::Size m_cacheSize{-1, -1};
    HSOutlineTextCell* m_owner = nullptr;
};
