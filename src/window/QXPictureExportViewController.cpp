/*
 * Builds the controls of the picture export pane and keeps a preview in step with them. Each
 * control writes into the shared export options and then has the preview drawn again from those
 * options and the window's document. The format also decides whether the quality can be chosen, so
 * a change of format refreshes the quality controls before the preview.
 */
#include "window/QXPictureExportViewController.h"

#include "exporting/QXExportRun.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "window/QXPictureFormatTransformer.h"
#include "window/QXWindowController.h"

using platform::Rect;

bool QXPictureExportViewController::allowModificators() const {
    // Without a window the mind map is assumed, so the check boxes stay enabled.
    const int layout = windowController() ? windowController()->documentLayout() : QXLayoutMindMap;
    return layout != QXLayoutOutline && layout != QXLayoutGantt;
}

void QXPictureExportViewController::viewDidLoad() {
    auto& view = *m_exportView;
    auto refresh = [this] {
        updateQualityControls();
        updatePicturePreview();
    };
    auto formatLabel = platform::TextField::labelWithString(platform::localizedString("Format:"));
    formatLabel->setFrame(Rect{20, 262, 80, 20});
    view.addSubview(formatLabel);
    // The order of the titles matters: elsewhere the format is compared as a number, with 1 for
    // JPEG, 2 for PNG and 3 for PDF, counted from 0 in this list.
    optionPopUp(view, Rect{100, 258, 140, 26}, {"TIFF", "JPEG", "PNG", "PDF"}, m_exportOptions,
                kPictureExport_PictureFormat, 0, refresh);
    m_qualityLabel = platform::TextField::labelWithString(platform::localizedString("Quality:"));
    m_qualityLabel->setFrame(Rect{20, 226, 80, 20});
    view.addSubview(m_qualityLabel);
    // Quality in steps of ten percent, stored as a percentage.
    m_quality = std::make_shared<platform::PopUpButton>(Rect{100, 222, 140, 26});
    for (int percent = 10; percent <= 100; percent += 10)
        m_quality->addItemWithTitle(std::to_string(percent) + " %");
    // Rounds the stored percentage to the nearest item: 75 becomes 7.5 + 0.5 = 8, less 1 is index
    // 7, the item "80 %". The clamp keeps 0 or values above 100 within the ten items.
    m_quality->selectItemAtIndex(
        std::clamp<int64_t>(int64_t(pictureExportOption_Quality(m_exportOptions) / 10.0 + 0.5) - 1, 0, 9));
    m_quality->setAction("pictureQuality:");
    m_quality->setTarget(std::static_pointer_cast<platform::Responder>(m_exportView));
    view.setActionHandler("pictureQuality:", [this](auto*) {
        // The reverse of the selection above: index 7 is stored as 80.0.
        m_exportOptions[kPictureExport_PictureQuality] = double((m_quality->indexOfSelectedItem() + 1) * 10);
        updatePicturePreview();
    });
    view.addSubview(m_quality);
    const std::pair<const char*, const char*> kinds[] = {
        {"Branch connections", kPictureExport_IncludeBranchConnections},
        {"Floating pictures", kPictureExport_IncludeFloatingPictures},
        {"Floating comments", kPictureExport_IncludeFloatingComments},
        {"Object indicators", kPictureExport_IncludeObjectIndicator},
        {"Comment indicators", kPictureExport_IncludeCommentIndicator}};
    double y = 180;
    for (const auto& [title, key] : kinds) {
        m_modifiersView.push_back(optionCheckBox(view, Rect{20, y, 220, 20}, title, m_exportOptions, key,
                                                 [this] { updatePicturePreview(); }));
        y -= 26;
    }
    m_picturePreviewImageView = std::make_shared<platform::ImageView>(Rect{260, 20, 240, 260});
    m_picturePreviewImageView->setImageScaling(platform::ImageScaling::ProportionallyDown);
    view.addSubview(m_picturePreviewImageView);
    // Brings the quality control and the picture in line with the options the pane was opened
    // with, before any control is used.
    updateQualityControls();
    updatePicturePreview();
}

void QXPictureExportViewController::updateQualityControls() {
    const auto* isJPEG = QXPictureFormatTransformer::named("QXIsJPGPictureFormatTransformer");
    auto found = m_exportOptions.find(kPictureExport_PictureFormat);
    // No stored format counts as not JPEG and disables the quality.
    const bool jpeg = found != m_exportOptions.end() && isJPEG->transformedValue(found->second);
    if (m_quality)
        m_quality->setEnabled(jpeg);
}

void QXPictureExportViewController::updatePicturePreview() {
    // Counts each call, even one that finds no document to draw.
    ++m_previewCount;
    auto* controller = windowController();
    auto* node = controller ? controller->documentNode() : nullptr;
    if (node && m_picturePreviewImageView) {
        // The preview is a bitmap whatever the format: PDF previews as PNG.
        ExportOptions options = m_exportOptions;
        // Changed in a copy only, so the export itself still writes a PDF.
        if (pictureExportOption_Format(options) == 3)
            options[kPictureExport_PictureFormat] = int64_t(2);
        auto data = QXExportRun::pictureForExportOptions(*node, controller->documentLayout(), options,
                                                         m_picturePreviewImageView->frame().size, nullptr,
                                                         &controller->viewsBridge());
        // When no picture can be made the view is emptied, so it does not go on showing the result
        // of older options.
        m_picturePreviewImageView->setImage(data ? platform::Image::withData(*data) : std::nullopt);
    }
    // The layout is asked again with each preview, as the boxes apply only while the window shows
    // a layout with such objects.
    for (const auto& box : m_modifiersView)
        box->setEnabled(allowModificators());
}
