/*
 * Lays out and draws two kinds of cell: one with an optional image before its text, and one that
 * shows only an image. In the first, drawing, measuring and the editing frame all add the same
 * indent and image width, so a change to one spacing has to be made in the others.
 */
#include "views/QXImageTextCell.h"

#include "platform/graphics/Graphics.h"
#include "platform/ui/View.h"

#include <cmath>

using platform::Rect;
using platform::Size;

void QXImageTextCell::drawWithFrame(const Rect& frame, platform::View& view) {
    Rect area{frame.minX() + m_indent, frame.minY(), std::max(0.0, frame.width() - m_indent), frame.height()};
    if (!m_image) {
        platform::Cell::drawWithFrame(area, view);
        return;
    }
    // In an unflipped view y grows upwards: with a frame from 0 to 20 and an image 16 high, y is
    // 20 - 16 - 1 = 3 and the image's top lies at 19.
    const Size image = m_image->size();
    // The image's top edge lies 1 point below the frame's top, flipped or not.
    const double y = view.isFlipped() ? area.minY() + 1 : area.maxY() - image.height - 1;
    m_image->drawInRect({area.minX() + 2, y, image.width, image.height}, {}, platform::CompositingOperation::SourceOver,
                        1, true);
    // The 4 points are 2 before the image and 2 after it; drawing and measuring must agree on
    // them.
    Rect text{area.minX() + image.width + 4, area.minY(), std::max(0.0, area.width() - image.width - 4), area.height()};
    platform::Cell::drawWithFrame(text, view);
}

Size QXImageTextCell::cellSize() const {
    Size size = platform::Cell::cellSize();
    size.width += m_indent + (m_image ? m_image->size().width + 4 : 0);
    return size;
}

// Only the text gives way when space is short. With bounds 100 wide, indent 10 and an image 16
// wide, the text gets at most 100 - 10 - 20 - 3 = 67, and the result is at most 97.
Size QXImageTextCell::cellSizeForBounds(const Rect& bounds) const {
    Size size = platform::Cell::cellSize();
    size.width =
        std::min(size.width, std::max(0.0, bounds.width() - m_indent - (m_image ? m_image->size().width + 4 : 0) - 3));
    size.width += m_indent + (m_image ? m_image->size().width + 4 : 0);
    return size;
}

Rect QXImageTextCell::editingFrame(const Rect& frame) const {
    const double e = m_image ? std::trunc(m_image->size().width + 4) + 2 : 2;
    const double shift = e + m_indent;
    return {frame.minX() + shift, frame.minY() + 1, frame.width() - shift, frame.height() - 2};
}

Size QXImageTextAttachmentCell::cellSize() const {
    // One dimension other than zero is enough for the chosen size to win over the image's own.
    if (m_size.width != 0 || m_size.height != 0)
        return m_size;
    if (m_image)
        return m_image->size();
    return platform::Cell::cellSize();
}

Rect QXImageTextAttachmentCell::imageRectForFrame(const Rect& frame) const {
    // Rounding down keeps the offset whole: an image 15 wide in a frame 20 wide starts 2 points
    // in, not 2.5.
    const Size s = cellSize();
    return {frame.minX() + std::floor((frame.width() - s.width) / 2),
            frame.minY() + std::floor((frame.height() - s.height) / 2), s.width, s.height};
}

void QXImageTextAttachmentCell::drawWithFrame(const Rect& frame, platform::View& view) {
    auto* graphics = platform::Graphics::current();
    if (!m_image || !graphics)
        return;
    // Restores the graphics state on return, so the high interpolation doesn't reach later
    // drawing.
    platform::Graphics::StateGuard guard(*graphics);
    const Rect rect = imageRectForFrame(frame);
    graphics->setImageInterpolation(platform::ImageInterpolation::High);
    // drawInRect respecting the flipped context keeps the picture upright in flipped views.
    m_image->drawInRect(rect, {}, platform::CompositingOperation::SourceOver, 1, view.isFlipped());
}
