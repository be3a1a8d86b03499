#pragma once

#include "platform/ui/Control.h"

namespace platform {

class Pasteboard;

enum class ImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };
enum class ImageFrameStyle { None, Photo, GrayBezel, Groove, Button };

// An image well: shows a picture scaled and centred in a frame. An editable well takes pictures pasted or
// dropped on it (PNG, TIFF or a picture file's name) and loses them to "delete:", sending its action.
class ImageView : public Control {
public:
    explicit ImageView(Rect frame = {});

    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image);
    ImageScaling imageScaling() const { return m_scaling; }
    void setImageScaling(ImageScaling scaling);
    ImageFrameStyle imageFrameStyle() const { return m_frameStyle; }
    void setImageFrameStyle(ImageFrameStyle style);
    bool isEditable() const { return cell().isEditable(); }
    void setEditable(bool editable) { cell().setEditable(editable); }

    // The rect the picture takes, in bounds coordinates.
    Rect imageRect() const;
    // Takes a picture from the pasteboard when editable; true when it did (the action is sent).
    bool readFromPasteboard(Pasteboard& pasteboard);

    uint64_t draggingEntered(DraggingInfo& info) override;
    bool performDragOperation(DraggingInfo& info) override;
    bool acceptsFirstResponder() const override { return isEditable() && Control::acceptsFirstResponder(); }
    void drawRect(const Rect& dirtyRect) override;

private:
    std::optional<Image> m_image;
    ImageScaling m_scaling = ImageScaling::ProportionallyDown;
    ImageFrameStyle m_frameStyle = ImageFrameStyle::None;
};

} // namespace platform
