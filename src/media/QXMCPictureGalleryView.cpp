/*
 * Paints the visible catalog items and turns mouse presses into selection, menus, double actions
 * or drags. Drawing takes each item from the data source and requests thumbnails that aren't
 * loaded yet, so loading follows what is on screen. A drag puts the item's id on the pasteboard at
 * once and only promises the picture, with the view itself as the owner that supplies it later.
 * Drawing and dragging both borrow the grid's cells, setting the image on them before use.
 */
#include "media/QXMCPictureGalleryView.h"

#include "media/QXMCItem.h"
#include "media/QXMCMediaController.h"
#include "media/QXThumbnailCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"
#include "utilities/Drawing.h"

using platform::Point;
using platform::Rect;

namespace {

// The pointer form of any_cast gives null for an empty or differently typed value instead of
// throwing. The type must match exactly: a shared pointer to a subclass of the item would not be
// recognised.
std::shared_ptr<QXMCItem> galleryItemOf(const std::any& value) {
    auto* item = std::any_cast<std::shared_ptr<QXMCItem>>(&value);
    return item ? *item : nullptr;
}

} // namespace

void QXMCPictureGalleryView::drawRect(const Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    construct();
    graphics->setFillColor(
        platform::systemColor::adaptedForAppearance(platform::Color::rgb(225 / 255.0, 232 / 255.0, 244 / 255.0)));
    graphics->fillRect(bounds());
    const auto indexes = visibleItemIndexes();
    const Rect visible = visibleRect();
    // With nothing to show, the placeholder text replaces the cells and no thumbnail is requested.
    if (indexes.empty()) {
        drawCenteredInFrame(platform::Bundle::main().localizedString("Empty"),
                            Rect(visible.minX(), visible.height() / 2, visible.width(), 20),
                            platform::Color::gray(0.5, 0.5));
        return;
    }
    const auto selection = selectedIndexes();
    for (size_t index : indexes) {
        auto cell = cellAtIndex(index);
        auto item = galleryItemOf(objectValueForIndex(index));
        if (!cell || !item)
            continue;
        cell->setHighlighted(selection.count(index) != 0);
        // Stays empty until the thumbnail is loaded, so the cell is drawn without a picture in
        // this pass. Each further pass asks for the thumbnail again while it is still missing.
        std::optional<platform::Image> image;
        if (item->isThumbnailLoaded())
            image = item->thumbnailImage();
        else if (delegate())
            delegate()->loadThumbnailForIndex(index);
        if (auto* thumbnail = dynamic_cast<QXThumbnailCell*>(cell.get()))
            thumbnail->setLinkMarker(item->isLink());
        // Set even when there is no image, so that a cell can't show a picture left over from
        // earlier use.
        cell->setImage(image);
        cell->setTitle(item->name());
        cell->drawWithFrame(rectAtItemIndex(index), *this);
    }
}

platform::Image QXMCPictureGalleryView::dragImageForImageAndSize(const std::optional<platform::Image>& image,
                                                                 platform::Size size) {
    // A zero size means the picture's own size. Without a picture it is a square of the thumbnail
    // width, so a width of 96 gives an empty 96 by 96 image; otherwise the picture is drawn half
    // transparent.
    platform::Size source = image ? image->size() : platform::Size{thumbSize().width, thumbSize().width};
    if (size.width == 0 && size.height == 0)
        size = source;
    return platform::Image::withSize(size, false, [&](const Rect& rect) {
        if (image)
            image->drawInRect(rect, {}, platform::CompositingOperation::SourceOver, 0.5);
    });
}

bool QXMCPictureGalleryView::writeItemAtIndexToPasteboard(size_t index, platform::Pasteboard& pasteboard) {
    auto item = galleryItemOf(objectValueForIndex(index));
    if (!item)
        return false;
    // The cast goes through the gallery type because the pointer from shared_from_this has to
    // reach the pasteboard owner base. The view must therefore be held by a shared pointer.
    std::shared_ptr<platform::PasteboardOwner> self =
        std::static_pointer_cast<QXMCPictureGalleryView>(shared_from_this());
    // Types are declared before any data is set. The id follows immediately, while TIFF stays a
    // promise that this view fulfils through pasteboardProvideDataForType.
    pasteboard.declareTypes({platform::PasteboardTypeTIFF, QXMCItemPboardType}, self);
    pasteboard.setStringForType(item->uniqueId(), QXMCItemPboardType);
    return true;
}

void QXMCPictureGalleryView::mouseDown(const platform::Event& event) {
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    const size_t index = itemIndexAtPoint(p);
    const Rect R = rectAtItemIndex(index);
    // Clears the selection first, so that a press leaves at most the pressed item selected; a
    // press on empty space leaves none.
    selectItemAtIndex(NoIndex);
    selectItemAtIndex(index);
    // Control turns a single click into the context menu, but a double click still sends the
    // double action. Either way no drag can start.
    if (event.modifierFlags() & platform::ControlKeyMask) {
        if (event.clickCount() == 2)
            sendActionTo(doubleAction(), target());
        else if (auto menu = menuForIndex(index))
            popUpContextMenu(*menu, event);
        return;
    }
    if (event.clickCount() == 2) {
        sendActionTo(doubleAction(), target());
        return;
    }
    if (!window())
        return;
    // Track until the mouse goes up or moves off the pressed point; a move starts the drag.
    while (true) {
        auto next = window()->nextEventMatchingMask(platform::eventMaskFromType(platform::EventType::LeftMouseUp) |
                                                    platform::eventMaskFromType(platform::EventType::LeftMouseDragged));
        if (!next)
            return;
        const Point at = convertPointFromView(next->locationInWindow(), nullptr);
        // An event at the pressed point is either the release, which ends a plain click, or a drag
        // event without movement, which keeps the loop waiting.
        if (at == p) {
            if (next->type() == platform::EventType::LeftMouseUp)
                return;
            continue;
        }
        // Moving after a press on empty space has nothing to drag.
        if (index == NoIndex)
            return;
        auto item = galleryItemOf(objectValueForIndex(index));
        if (!item)
            return;
        std::optional<platform::Image> thumbnail;
        if (item->isThumbnailLoaded())
            thumbnail = item->thumbnailImage();
        auto& pasteboard = platform::Pasteboard::pasteboardWithName("Drag");
        writeItemAtIndexToPasteboard(index, pasteboard);
        auto cell = std::dynamic_pointer_cast<QXThumbnailCell>(cellAtIndex(index));
        if (!cell)
            return;
        // The drag picture is rendered by the cell, so it needs this item's thumbnail first; the
        // cell may have been set up for something else.
        cell->setImage(thumbnail);
        auto image = cell->dragImageWithFrame(R);
        const Rect F = cell->imageFrameWithFrame(R);
        if (!image)
            return;
        // The drag starts at the left end of the picture frame's maximum y edge: a frame with y 40
        // and height 60 gives 100. Copy, link and generic are offered, but not move.
        dragImage(*image, Point{F.minX(), F.minY() + F.height()}, platform::Size(), *next, pasteboard,
                  platform::DragOperationCopy | platform::DragOperationLink | platform::DragOperationGeneric);
        return;
    }
}
