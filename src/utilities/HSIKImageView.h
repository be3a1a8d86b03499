#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <optional>

// A picture view for editing: the picture drawn rotated by a quarter turn at a time and zoomed; its frame
// is the displayed picture's size, so a scroll view can scroll it. Answers the actions
// "rotateImageLeft:", "rotateImageRight:" and "zoomImageToFit:".
class HSIKImageView : public platform::View {
public:
    explicit HSIKImageView(platform::Rect frame = {});

    const std::optional<platform::Image>& image() const { return m_image; }
    void setImage(std::optional<platform::Image> image);
    // Radians, counter-clockwise.
    double rotationAngle() const { return m_rotation; }
    void setRotationAngle(double radians);
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom);
    bool autohidesScrollers() const { return m_autohidesScrollers; }
    void setAutohidesScrollers(bool autohides) { m_autohidesScrollers = autohides; }

    void rotateImageLeft();
    void rotateImageRight();
    // Zooms so the picture fits the visible area of the enclosing scroll view.
    void zoomImageToFit();

    void drawRect(const platform::Rect& dirtyRect) override;

private:
    // The rotation in degrees, in single precision, 360 counting as 0.
    float rotationDegrees() const;
    void updateFrameSize();

    std::optional<platform::Image> m_image;
    double m_rotation = 0;
    double m_zoom = 1;
    bool m_autohidesScrollers = false;
};
