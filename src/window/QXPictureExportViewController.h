#pragma once

#include "window/QXExportViewController.h"

namespace platform {
class ImageView;
class TextField;
} // namespace platform

// The picture pane of the export sheet: the format, the JPEG quality, the five kinds of object to include and a
// live preview of the picture.
class QXPictureExportViewController : public QXExportViewController {
public:
    using QXExportViewController::QXExportViewController;

    // The kinds of object can be chosen unless the window shows the outline or the Gantt chart.
    bool allowModificators() const;
    void updatePicturePreview();
    // How many previews were drawn (each change of an option draws one).
    int previewCount() const { return m_previewCount; }
    const std::shared_ptr<platform::ImageView>& picturePreviewImageView() const { return m_picturePreviewImageView; }
    const std::vector<std::shared_ptr<platform::Button>>& modifiers() const { return m_modifiersView; }

protected:
    void viewDidLoad() override;
    platform::Size viewSize() const override { return {520, 300}; }

private:
    void updateQualityControls();

    std::shared_ptr<platform::ImageView> m_picturePreviewImageView;
    std::vector<std::shared_ptr<platform::Button>> m_modifiersView;
    std::shared_ptr<platform::TextField> m_qualityLabel;
    std::shared_ptr<platform::PopUpButton> m_quality;
    int m_previewCount = 0;
};
