#pragma once

#include "platform/ui/ButtonCell.h"

// A row of the attachments list: the reference's icon at the left and its title, truncated at the tail; a
// selected row is filled with the selection colour.
class QXBalloonCell : public platform::ButtonCell {
public:
    using ButtonCell::ButtonCell;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXBalloonCell>(*this); }

    // Where the image and the title go inside a row's frame.
    static platform::Rect imageRectForBounds(const platform::Rect& frame);
    static platform::Rect titleRectForBounds(const platform::Rect& frame);

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
};
