#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXSelectionCell_Resizing.h"

// A picture node on the canvas: a branch's picture or a floating picture, sized from its style and drawn
// scaled into its bounds with the style's opacity.
class QXPictureCell : public QXLayoutCell, public QXSelectionCell_Resizing {
public:
    using QXLayoutCell::QXLayoutCell;

    bool isFloating() const;
    void layout() override;
    void invalidateLayout() override;
    bool isVisible() override;
    bool hitTest(platform::Point point) override;
    void draw() override;
    QXResizingState resizing_state() override;
    void resizing_setState(const QXResizingState& state) override;
    void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) override;
    // A size fitted to the image's proportions after clamping to 16 .. 1000 on each side.
    platform::Size adjustSize(platform::Size size, bool tracksX, bool tracksY);
    static platform::Size adjustSizeForImageSize(platform::Size size, std::optional<platform::Size> imageSize,
                                                 bool tracksX, bool tracksY);
};
