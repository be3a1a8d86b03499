#include "utilities/HSIKImageView.h"

#include "platform/graphics/Graphics.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform;

HSIKImageView::HSIKImageView(Rect frame) : View(frame) {
    setActionHandler("rotateImageLeft:", [this](UserInterfaceItem*) { rotateImageLeft(); });
    setActionHandler("rotateImageRight:", [this](UserInterfaceItem*) { rotateImageRight(); });
    setActionHandler("zoomImageToFit:", [this](UserInterfaceItem*) { zoomImageToFit(); });
}

void HSIKImageView::setImage(std::optional<Image> image) {
    m_image = std::move(image);
    updateFrameSize();
}

void HSIKImageView::setRotationAngle(double radians) {
    m_rotation = radians;
    updateFrameSize();
}

void HSIKImageView::setZoomFactor(double zoom) {
    if (!(zoom > 0))
        return;
    m_zoom = zoom;
    updateFrameSize();
}

void HSIKImageView::updateFrameSize() {
    setNeedsDisplay(true);
    if (!m_image)
        return;
    Size size = m_image->size();
    double c = std::fabs(std::cos(m_rotation)), s = std::fabs(std::sin(m_rotation));
    Rect frame = this->frame();
    frame.size = {m_zoom * (size.width * c + size.height * s), m_zoom * (size.width * s + size.height * c)};
    setFrame(frame);
}

float HSIKImageView::rotationDegrees() const {
    float degrees = float(m_rotation) * 180.0f / std::numbers::pi_v<float>;
    return degrees == 360.0f ? 0.0f : degrees;
}

void HSIKImageView::rotateImageLeft() {
    setRotationAngle(double(rotationDegrees() + 90.0f) * std::numbers::pi / 180);
}

void HSIKImageView::rotateImageRight() {
    float degrees = rotationDegrees() - 90.0f;
    if (degrees < 0)
        degrees += 360.0f;
    setRotationAngle(double(degrees) * std::numbers::pi / 180);
}

void HSIKImageView::zoomImageToFit() {
    ScrollView* scroll = enclosingScrollView();
    Rect frame = this->frame();
    if (!scroll || frame.width() <= 0 || frame.height() <= 0)
        return;
    Rect visible = scroll->contentView().visibleRect();
    setZoomFactor(std::min(m_zoom * visible.width() / frame.width(), m_zoom * visible.height() / frame.height()));
}

void HSIKImageView::drawRect(const Rect&) {
    Graphics* graphics = Graphics::current();
    if (!m_image || !graphics)
        return;
    Graphics::StateGuard guard;
    Rect b = bounds();
    graphics->translate(b.midX(), b.midY());
    graphics->rotateByDegrees(m_rotation * 180 / std::numbers::pi);
    graphics->scale(m_zoom, m_zoom);
    Size size = m_image->size();
    m_image->drawInRect({-size.width / 2, -size.height / 2, size.width, size.height});
}
