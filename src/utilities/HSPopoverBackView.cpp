#include "utilities/HSPopoverBackView.h"

using namespace platform;

namespace {
enum ImageIndex {
    ImgLeftDown,
    ImgLeftTop,
    ImgRightTop,
    ImgRightDown,
    ImgRight,
    ImgLeft,
    ImgTop,
    ImgDown,
    ImgArrowLeft,
    ImgArrowRight,
    ImgArrowTop,
    ImgArrowDown
};
const char* const ImageNames[] = {"qx_pop_leftdown",   "qx_pop_lefttop",     "qx_pop_righttop",  "qx_pop_rightdown",
                                  "qx_pop_right",      "qx_pop_left",        "qx_pop_top",       "qx_pop_down",
                                  "qx_pop_arrow_left", "qx_pop_arrow_right", "qx_pop_arrow_top", "qx_pop_arrow_down"};
} // namespace

void HSPopoverBackView::setArrowDirection(int32_t direction) {
    if (direction == m_arrowDirection)
        return;
    m_arrowDirection = direction;
    m_needsConstruct = true;
    setNeedsDisplay(true);
}

void HSPopoverBackView::setArrowOffset(float offset) {
    if (offset == m_arrowOffset)
        return;
    m_arrowOffset = offset;
    m_needsConstruct = true;
    setNeedsDisplay(true);
}

void HSPopoverBackView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    m_needsConstruct = true;
}

void HSPopoverBackView::loadImages() {
    if (m_imagesLoaded)
        return;
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i] = Image::named(ImageNames[i]);
    m_imagesLoaded = true;
}

void HSPopoverBackView::construct() {
    if (!m_needsConstruct)
        return;
    loadImages();
    const double A = arrowHeight, B = arrowWidth, C = coner, W = frameWidth, H = frameHeight, o = m_arrowOffset;
    Rect f = bounds().insetBy(A, A);
    m_rects[BottomLeft] = {f.minX(), f.minY(), C, C};
    m_rects[LeftEdge] = {f.minX(), f.minY() + C, W, f.height() - 2 * C};
    m_rects[TopLeft] = {f.minX(), f.maxY() - C, C, C};
    m_rects[TopEdge] = {f.minX() + C, f.maxY() - H, f.width() - 2 * C, H};
    m_rects[TopRight] = {f.maxX() - C, f.maxY() - C, C, C};
    m_rects[RightEdge] = {f.maxX() - W, f.minY() + C, W, f.height() - 2 * C};
    m_rects[BottomRight] = {f.maxX() - C, f.minY(), C, C};
    m_rects[BottomEdge] = {f.minX() + C, f.minY(), f.width() - 2 * C, H};
    switch (m_arrowDirection) {
    case Top:
        m_rects[Arrow] = {f.minX() + f.width() / 2 - B / 2 - o, f.maxY() - 1, B, A + 1};
        break;
    case Bottom:
        m_rects[Arrow] = {f.minX() + f.width() / 2 - B / 2 - o, f.minY() - A, B, A + 1};
        break;
    case Right:
        m_rects[Arrow] = {f.maxX() - 1, f.minY() + f.height() / 2 - o - B / 2, A + 1, B};
        break;
    case Left:
        m_rects[Arrow] = {f.minX() - A, f.minY() + f.height() / 2 - B / 2 - o, A + 1, B};
        break;
    default:
        break;
    }
    m_needsConstruct = false;
}

void HSPopoverBackView::drawRect(const Rect&) {
    construct();
    auto draw = [&](int image, Piece piece) {
        if (m_images[image])
            m_images[image]->drawInRect(m_rects[piece], {}, CompositingOperation::SourceOver, 1.0);
    };
    draw(ImgLeft, LeftEdge);
    draw(ImgTop, TopEdge);
    draw(ImgRight, RightEdge);
    draw(ImgDown, BottomEdge);
    draw(ImgLeftDown, BottomLeft);
    draw(ImgLeftTop, TopLeft);
    draw(ImgRightTop, TopRight);
    draw(ImgRightDown, BottomRight);
    switch (m_arrowDirection) {
    case Top:
        draw(ImgArrowTop, Arrow);
        break;
    case Bottom:
        draw(ImgArrowDown, Arrow);
        break;
    case Right:
        draw(ImgArrowRight, Arrow);
        break;
    case Left:
        draw(ImgArrowLeft, Arrow);
        break;
    default:
        break;
    }
}
