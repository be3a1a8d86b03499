#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/Color.h"

#include <array>
#include <cstdint>

// The outline around one selected node in the selection layer, with the knobs that resize the cell showing it,
// or, for a connection, the handles that bend its curve and move its ends to other branches.
class QXSelectionCell : public QXLayoutCell {
public:
    // What is selected.
    enum Mode : int32_t { None = 0, Branch = 1, BranchWithPicture = 2, Picture = 3, Text = 4, Connection = 5 };

    using QXLayoutCell::QXLayoutCell;

    void invalidateLayout() override;
    void layout() override;
    void draw() override;
    // Never hit: point queries pass through the outlines.
    bool hitTest(platform::Point /*point*/) override { return false; }
    bool trackMouse(const platform::Event& event) override;

    Mode mode() {
        performLayoutIfNeeded();
        return m_mode;
    }
    QXLayoutCell* target() {
        performLayoutIfNeeded();
        return m_cell;
    }
    // The colour of selection outlines and of the marks of a drop in progress.
    static const platform::Color& alternateSelectedControlColor();
    // False in a style template document: outlines only.
    bool shouldResize() const;
    // The knob positions 1 to 8 on the outline (index 0 unused), in the cell's space.
    std::array<platform::Point, 9> knobPoints();
    // The square around a knob that reacts to the mouse.
    platform::Rect knobRectAtPoint(platform::Point point);
    // The knobs drawn and the knobs that react, for the current mode.
    std::vector<int> drawnKnobs();
    std::vector<int> reactingKnobs();
    bool resizeWithEvent(const platform::Event& event);
    bool curveChangeWithEvent(const platform::Event& event);

private:
    float lineUnit();
    bool curvePoints(std::array<platform::Point, 4>& points);
    void resizeWithKnob(int knob, const platform::Event& event);
    void drawKnobAtPoint(platform::Point point, double radius);

    Mode m_mode = None;
    QXLayoutCell* m_cell = nullptr;
    bool m_focused = false;
};
