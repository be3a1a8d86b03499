#pragma once

#include "canvas/QXLayoutCell.h"

// The branch's icons as a grid of slots one point larger than the document's icon size, at most 1000 wide.
class QXIconsCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    // The common size of the document's icons.
    static platform::Size iconSize() { return {16, 16}; }
    static platform::Size gridSizeForCount(size_t count, platform::Size iconSize);
    void layout() override;
    void draw() override;
    bool hitTest(platform::Point point) override { return bounds().contains(point); }
    // A single left press shows the icon chooser beside the row.
    bool trackMouse(const platform::Event& event) override;
};
