/*
 * Lays out and paints one thumbnail. A square as wide as the frame holds the picture, and the
 * title gets the strip beyond it. Painting goes from back to front: box, picture with reflection,
 * link arrow, highlight outline, title. The drag image takes its size from the same picture
 * rectangle as the painting, so the two agree.
 */
#include "media/QXThumbnailCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/View.h"
#include "utilities/NSImageEx.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// Margin between the cell's frame and its box, on each side.
constexpr double Inset = 4;

BezierPath thumbnailOutline(const Rect& rect, bool rounded, double radius) {
    return rounded ? BezierPath::withRoundedRect(rect, radius, radius) : BezierPath::withRect(rect);
}

} // namespace

// The arrow is looked up on first use and kept in a mutable member, so const drawing code can ask
// for it. While the member stays empty, each call looks again.
const std::optional<Image>& QXThumbnailCell::markerImage() const {
    if (!m_markerImage)
        m_markerImage = Image::named("FSIconImage-LinkArrow");
    return m_markerImage;
}

// Fits the picture into the size less 12 across and 8 down, keeping its proportions. For a 100 by
// 100 cell and a 352 by 176 picture, the room is 88 by 92, the smaller ratio is 0.25 and the
// result is 88 by 44. Small pictures are enlarged, since the ratio may exceed 1.
Size QXThumbnailCell::imageSizeForCellSize(Size size) const {
    const Size available{size.width - 12, size.height - 8};
    if (!image() || !image()->isValid())
        return Size();
    const Size picture = image()->size();
    if (available.width == 0 && available.height == 0)
        return picture;
    const float k = std::min(float(available.height / picture.height), float(available.width / picture.width));
    return Size{std::ceil(picture.width * k), std::ceil(picture.height * k)};
}

// Centres the picture in a square whose side is the box's width; the height beyond it is left for
// the title. A frame 108 wide at the origin gives a side of 100, so an 88 by 44 picture lands at x
// 10, y 32.
Rect QXThumbnailCell::imageFrameWithFrame(const Rect& frame) const {
    // A frame of 8 or less in either direction would vanish under the inset, so it is returned
    // whole.
    if (frame.width() / 2 <= Inset || frame.height() / 2 <= Inset)
        return frame;
    Rect box = frame.insetBy(Inset, Inset);
    const double side = box.width();
    const Size picture = imageSizeForCellSize(Size{double(side), double(side)});
    return Rect(box.minX() + std::ceil(float((side - picture.width) / 2)),
                box.minY() + std::ceil(float((side - picture.height) / 2)), picture.width, picture.height);
}

std::optional<Image> QXThumbnailCell::dragImageWithFrame(const Rect& frame) const {
    if (!image() || !image()->isValid())
        return std::nullopt;
    Rect r = imageFrameWithFrame(frame);
    if (r.isEmpty())
        return std::nullopt;
    return imageWithSizeFraction(*image(), r.size, 0.5f);
}

// A frame of 100 by 130 at the origin gives a title at y 102 with height 29.
Rect QXThumbnailCell::titleFrameWithFrame(const Rect& frame) {
    return Rect(frame.minX(), frame.minY() + frame.width() + 2, frame.width(), frame.height() - frame.width() - 1);
}

void QXThumbnailCell::drawWithFrame(const Rect& frame, platform::View& view) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    if (m_drawImageBackground) {
        Rect box = frame.insetBy(Inset, Inset);
        // The half-unit inset keeps the one-unit line inside the box. A box 100 high gets corners
        // of radius 4.
        BezierPath path = thumbnailOutline(box.insetBy(0.5, 0.5), m_roundedConers, std::ceil(box.height() / 25));
        path.setLineWidth(1);
        {
            // The guard confines the shadow to this first stroke; the lighter stroke and the fill
            // below are painted without it.
            platform::Graphics::StateGuard guard(*graphics);
            platform::Shadow shadow;
            shadow.setShadowOffset(Size{0, -1});
            shadow.setShadowBlurRadius(3);
            shadow.setShadowColor(Color::gray(0, 0.7));
            graphics->setShadow(shadow);
            graphics->setStrokeColor(platform::systemColor::adaptedForAppearance(Color::gray(0.55)));
            path.stroke();
        }
        graphics->setStrokeColor(platform::systemColor::adaptedForAppearance(Color::gray(0.8)));
        path.stroke();
        graphics->setFillColor(platform::systemColor::controlBackground());
        // Filling last covers the inner half of the line and the shadow that falls inside the box.
        path.fill();
    }
    // Declared outside the block because the highlight outline needs it later.
    Rect pictureFrame;
    if (image() && image()->isValid()) {
        pictureFrame = imageFrameWithFrame(frame);
        Image picture = imageWithSize(*image(), pictureFrame.size);
        platform::Graphics::StateGuard guard(*graphics);
        // The origin moves to the picture's far edge and the y axis turns over, which keeps the
        // picture upright in a flipped view. Negative y then lies beneath the picture, where the
        // reflection goes.
        graphics->translate(pictureFrame.minX(), pictureFrame.minY() + pictureFrame.height());
        graphics->scale(1, -1);
        if (m_hiQuality)
            graphics->setImageInterpolation(platform::ImageInterpolation::High);
        picture.drawInRect(Rect(0, 0, pictureFrame.width(), pictureFrame.height()));
        graphics->setImageInterpolation(platform::ImageInterpolation::Default);
        if (m_drawReflection) {
            Image reflection = reflectedImageAmountReflected(picture, 0.3f);
            reflection.drawInRect(
                Rect(0, -reflection.size().height, reflection.size().width, reflection.size().height));
        }
    }
    if (m_linkMarker && view.isFlipped() && markerImage()) {
        // A tenth of the frame but at least 4 each way: 120 by 150 gives 12 by 15.
        const Size size{std::max(frame.width() / 10, 4.0), std::max(frame.height() / 10, 4.0)};
        platform::Graphics::StateGuard guard(*graphics);
        graphics->translate(frame.minX(), frame.minY() + frame.height());
        graphics->scale(1, -1);
        markerImage()->drawInRect(Rect(0, 0, size.width, size.height));
    }
    if (isHighlighted()) {
        BezierPath path;
        if (m_drawImageBackground) {
            path = thumbnailOutline(frame.insetBy(1, 1), m_roundedConers, std::ceil(frame.height() / 25));
            path.setLineWidth(2);
        } else {
            // Without a box the outline follows the picture, and the negative inset grows the
            // rectangle by 3 on each side.
            path = thumbnailOutline(pictureFrame.insetBy(-3, -3), m_roundedConers, 2);
            path.setLineWidth(3);
        }
        graphics->setStrokeColor(m_selectionColor.value_or(platform::controlLook::accent()));
        path.stroke();
    }
    if (!title().empty()) {
        // A picture's name shows as much as its cell holds.
        platform::controlLook::DocumentTextScope name;
        platform::controlLook::drawLabel(title(), titleFrameWithFrame(frame), font(),
                                         platform::systemColor::adaptedForAppearance(m_textColor));
    }
}
