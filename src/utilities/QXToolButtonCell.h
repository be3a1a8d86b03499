#pragma once

#include "platform/ui/ButtonCell.h"

// The tool button of the tool bars: no bezel, a white rounded background when on, and wide enough for
// three widths of its image.
class QXToolButtonCell : public platform::ButtonCell {
public:
    using ButtonCell::ButtonCell;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXToolButtonCell>(*this); }

    platform::Size cellSize() const override;
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    // Where the image and the title go in a frame: the image centred above, the title below it.
    platform::Rect imageRectForBounds(const platform::Rect& frame) const;
    platform::Rect titleRectForBounds(const platform::Rect& frame) const;
};
