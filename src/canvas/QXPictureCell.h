#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXSelectionCell_Resizing.h"
#include "platform/graphics/Image.h"

// A picture node on the canvas: a branch's picture or a floating picture, sized from its style and drawn
// scaled into its bounds with the style's opacity.
class QXPictureNode;

class QXPictureCell : public QXLayoutCell, public QXSelectionCell_Resizing {
public:
    // Accessibility (QXLayoutCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override { return true; }
    std::optional<std::string> accessibilityCellTitle() override;
    using QXLayoutCell::QXLayoutCell;
    ~QXPictureCell() override;

    bool isFloating() const;
    void layout() override;
    void invalidateLayout() override;
    bool isVisible() override;
    bool hitTest(platform::Point point) override;
    // A left press on a floating picture: a double press previews its image; otherwise as trackFloatingPress.
    bool trackMouse(const platform::Event& event) override;
    // Opens the quick preview of a picture with an image (of its file when it has one) from a cell's bounds; false
    // for a picture without an image.
    static bool showQuickView(QXPictureNode& picture, QXLayoutCell* from);
    void draw() override;
    QXResizingState resizing_state() override;
    void resizing_setState(const QXResizingState& state) override;
    void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) override;
    // A size fitted to the image's proportions after clamping to 16 .. 1000 on each side.
    platform::Size adjustSize(platform::Size size, bool tracksX, bool tracksY);
    // The image to draw at a size in view pixels: the full image off-screen, none below 4 pixels, else a copy
    // rendered at between one and two times the size, refreshed 0.1 seconds after the size leaves that band.
    std::optional<platform::Image> imageForSize(platform::Size pixels);
    const std::optional<platform::Image>& cachedImage() const { return m_cachedImg; }
    platform::Size cacheImageSize() const { return m_cacheImageSize; }
    bool pendingCache() const { return m_pendingCache; }
    void updateCacheImage();
    void purgeCache();
    static platform::Size adjustSizeForImageSize(platform::Size size, std::optional<platform::Size> imageSize,
                                                 bool tracksX, bool tracksY);

private:
    std::optional<platform::Image> m_cachedImg;
    bool m_pendingCache = false;
    platform::Size m_cacheImageSize;
};
