#include "utilities/DragDropImageView.h"

#include "utilities/NSImageEx.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/Window.h"

#include <filesystem>

using namespace platform;

DragDropImageView::DragDropImageView(Rect frame) : ImageView(frame) {
    registerForDraggedTypes({PasteboardTypePNG, PasteboardTypeTIFF, PasteboardTypeFileNames, kPrivateDragUTI});
}

std::optional<Image> DragDropImageView::imageFromPasteboard(Pasteboard& pasteboard) {
    if (auto type = pasteboard.availableTypeFromArray({PasteboardTypePNG, PasteboardTypeTIFF})) {
        if (auto data = pasteboard.dataForType(*type))
            return Image::withData(*data);
    }
    for (const std::string& file : pasteboard.fileNames()) {
        if (auto picture = Image::withContentsOfFile(file))
            return picture;
    }
    return std::nullopt;
}

bool DragDropImageView::pasteboardHasImage(Pasteboard& pasteboard) {
    return imageFromPasteboard(pasteboard).has_value();
}

uint64_t DragDropImageView::draggingEntered(DraggingInfo& info) {
    if (!m_allowDrop || !isEnabled())
        return DragOperationNone;
    if (!pasteboardHasImage(info.draggingPasteboard()) || !(info.draggingSourceOperationMask() & DragOperationCopy))
        return DragOperationNone;
    m_highlight = true;
    setNeedsDisplay(true);
    return DragOperationCopy;
}

void DragDropImageView::draggingExited(DraggingInfo*) {
    m_highlight = false;
    setNeedsDisplay(true);
}

bool DragDropImageView::prepareForDragOperation(DraggingInfo& info) {
    m_highlight = false;
    setNeedsDisplay(true);
    return pasteboardHasImage(info.draggingPasteboard());
}

bool DragDropImageView::performDragOperation(DraggingInfo& info) {
    if (!isEnabled())
        return false;
    if (info.draggingSource() == this)
        return true;
    Pasteboard& pasteboard = info.draggingPasteboard();
    if (auto picture = imageFromPasteboard(pasteboard))
        setImage(std::move(picture));
    std::vector<std::string> files = pasteboard.fileNames();
    std::optional<std::string> file;
    if (!files.empty())
        file = files.front();
    setPath(file);
    if (Window* w = window())
        w->setTitle(file ? std::filesystem::path(*file).filename().string() : "(no name)");
    if (m_delegate && file)
        m_delegate->dropComplete(*file);
    return true;
}

void DragDropImageView::drawRect(const Rect& dirtyRect) {
    if (!image() && isEnabled()) {
        if (!m_attributes) {
            TextAttributes attributes;
            Font font = Font::systemFont(10);
            attributes.font = fontDescriptorForFont(font);
            attributes.foregroundColor = Color::gray(0.4, 1);
            ParagraphStyle paragraph;
            paragraph.alignment = TextAlignment::Center;
            attributes.paragraphStyle = paragraph;
            m_attributes = attributes;
        }
        drawAttributedStringInRect(AttributedString(localizedString("Drop media here"), *m_attributes),
                                   dirtyRect.insetBy(8, 10));
    }
    ImageView::drawRect(dirtyRect);
}

namespace {
// Provides the picture's TIFF data when a drag destination asks for it.
class PictureProvider : public PasteboardOwner {
public:
    explicit PictureProvider(const DragDropImageView& view) : m_view(view) {}
    void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override {
        if (auto data = m_view.dataForType(type))
            pasteboard.setDataForType(*data, type);
    }

private:
    const DragDropImageView& m_view;
};
} // namespace

void DragDropImageView::mouseDown(const Event& event) {
    if (!m_allowDrag || !isEnabled() || !image())
        return;
    auto pasteboard = Pasteboard::pasteboardWithUniqueName();
    pasteboard->declareTypes({PasteboardTypeTIFF, PasteboardTypePDF, kPrivateDragUTI},
                             std::make_shared<PictureProvider>(*this));
    pasteboard->setDataForType(Data(), kPrivateDragUTI);
    // The picture at half opacity, scaled to fit the bounds with its aspect ratio, from the bounds' origin.
    const Size picture = image()->size();
    const Rect frame = bounds();
    if (picture.width <= 0 || picture.height <= 0 || frame.size.width <= 0 || frame.size.height <= 0) {
        dragPasteboard(*pasteboard, event, DragOperationCopy);
        return;
    }
    const float scale = picture.width / picture.height < frame.size.width / frame.size.height
                            ? static_cast<float>(frame.size.height / picture.height)
                            : static_cast<float>(frame.size.width / picture.width);
    const Size fitted{picture.width * scale, picture.height * scale};
    dragImage(imageWithSizeFraction(*image(), fitted, 0.5f), frame.origin, {}, event, *pasteboard, DragOperationCopy);
}

std::optional<Data> DragDropImageView::dataForType(const std::string& type) const {
    if (!image() || image()->representations().empty())
        return std::nullopt;
    if (type == PasteboardTypeTIFF)
        return Image::encode(*image()->representations().front(), Image::FileType::TIFF);
    if (type == PasteboardTypePDF) {
        // The view as drawn inside its bounds.
        auto self = std::const_pointer_cast<View>(weak_from_this().lock());
        if (!self || bounds().isEmpty())
            return std::nullopt;
        return PrintOperation::PDFOperationWithView(self, bounds(), {})->makePDF();
    }
    return std::nullopt;
}

std::vector<std::string> DragDropImageView::namesOfPromisedFilesDroppedAtDestination(const std::string& folder) {
    if (!image() || image()->representations().empty())
        return {};
    // Every picture here is held as bitmaps, so the data is PNG; the format does not follow the name.
    Data data = Image::encode(*image()->representations().front(), Image::FileType::PNG);
    std::string name = m_path ? std::filesystem::path(*m_path).filename().string() : "test.png";
    if (name.empty() || name == "." || name == "..")
        name = "test.png";
    if (!data.writeToFile((std::filesystem::path(folder) / name).string(), true))
        return {};
    return {name};
}

Rect DragDropImageView::windowWillUseStandardFrame(const Window& window, const Rect& defaultFrame) const {
    if (!image())
        return defaultFrame;
    return {window.frame().origin, image()->size()};
}
