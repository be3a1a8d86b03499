#include "platform/ui/ImageView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace platform {

ImageView::ImageView(Rect frame) : Control(frame) {
    registerForDraggedTypes({PasteboardTypePNG, PasteboardTypeTIFF, PasteboardTypeFileNames});
    setActionHandler("paste:", [this](UserInterfaceItem*) { readFromPasteboard(Pasteboard::generalPasteboard()); });
    setActionHandler("delete:", [this](UserInterfaceItem*) {
        if (isEditable() && m_image) {
            setImage(std::nullopt);
            sendAction();
        }
    });
}

void ImageView::setImage(std::optional<Image> image) {
    m_image = std::move(image);
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling) {
    m_scaling = scaling;
    setNeedsDisplay(true);
}

void ImageView::setImageFrameStyle(ImageFrameStyle style) {
    m_frameStyle = style;
    setNeedsDisplay(true);
}

Rect ImageView::imageRect() const {
    Rect area =
        bounds().insetBy(m_frameStyle == ImageFrameStyle::None ? 0 : 4, m_frameStyle == ImageFrameStyle::None ? 0 : 4);
    if (!m_image)
        return {};
    Size size = m_image->size();
    if (size.width <= 0 || size.height <= 0)
        return {};
    double scale = 1;
    switch (m_scaling) {
    case ImageScaling::AxesIndependently:
        return area;
    case ImageScaling::None:
        break;
    case ImageScaling::ProportionallyDown:
        scale = std::min({1.0, area.width() / size.width, area.height() / size.height});
        break;
    case ImageScaling::ProportionallyUpOrDown:
        scale = std::min(area.width() / size.width, area.height() / size.height);
        break;
    }
    double w = size.width * scale, h = size.height * scale;
    return {std::round(area.midX() - w / 2), std::round(area.midY() - h / 2), w, h};
}

bool ImageView::readFromPasteboard(Pasteboard& pasteboard) {
    if (!isEditable() || !isEnabled())
        return false;
    std::optional<Image> picture;
    if (auto type = pasteboard.availableTypeFromArray({PasteboardTypePNG, PasteboardTypeTIFF})) {
        if (auto data = pasteboard.dataForType(*type))
            picture = Image::withData(*data);
    } else {
        for (auto& path : pasteboard.fileNames()) {
            if ((picture = Image::withContentsOfFile(path)))
                break;
        }
    }
    if (!picture)
        return false;
    setImage(std::move(picture));
    sendAction();
    return true;
}

uint64_t ImageView::draggingEntered(DraggingInfo& info) {
    if (!isEditable() || !isEnabled() || info.draggingSource() == this)
        return DragOperationNone;
    return DragOperationCopy;
}

bool ImageView::performDragOperation(DraggingInfo& info) {
    return readFromPasteboard(info.draggingPasteboard());
}

void ImageView::drawRect(const Rect&) {
    bool enabled = isEnabled();
    switch (m_frameStyle) {
    case ImageFrameStyle::None:
        break;
    case ImageFrameStyle::Photo:
        systemColor::controlBackground().setFill();
        BezierPath::fillRect(bounds());
        systemColor::photoBorder().setStroke();
        BezierPath::strokeRect(bounds().insetBy(0.5, 0.5));
        break;
    case ImageFrameStyle::GrayBezel:
    case ImageFrameStyle::Groove:
    case ImageFrameStyle::Button:
        controlLook::drawBezel(bounds().insetBy(1, 1), systemColor::wellBackground(), controlLook::border(enabled), 4);
        break;
    }
    if (m_image)
        m_image->drawInRect(imageRect(), {}, CompositingOperation::SourceOver, enabled ? 1.0 : 0.5);
}

} // namespace platform
