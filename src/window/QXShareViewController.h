#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class PopUpButton;
class Slider;
class TextField;
class View;
class Window;
} // namespace platform

// The options sheet of a share: the file options (the document in one of four forms and a picture file in one of
// four formats) or the options of a map picture, remembered in the user defaults under "fileSharingView" and
// "imageSharingView". Every control sends its value to a setter, and `updateControls` shows the values again.
class QXShareViewController {
public:
    static constexpr const char* ImageSharingViewKey = "imageSharingView";
    static constexpr const char* FileSharingViewKey = "fileSharingView";
    // The buttons' tags, which end the sheet as its return code.
    static constexpr int64_t CancelTag = 0;
    static constexpr int64_t ShareTag = 1;

    QXShareViewController();

    const std::string& service() const { return m_service; }
    void setService(std::string service);
    const std::string& type() const { return m_type; }
    void setType(std::string type) { m_type = std::move(type); }

    bool fileZVActive() const { return m_fileZVActive; }
    void setFileZVActive(bool active);
    bool fileImageActive() const { return m_fileImageActive; }
    void setFileImageActive(bool active);
    // 0 "zvd", 1 "zvdx", 2 "zip" (a package for Windows), 3 "xml" (the intermediate XML).
    int64_t fileZVSelectedType() const { return m_fileZVSelectedType; }
    void setFileZVSelectedType(int64_t type);
    // 0 "tiff", 1 "jpg", 2 "png", 3 "pdf".
    int64_t fileImgSelectedType() const { return m_fileImgSelectedType; }
    void setFileImgSelectedType(int64_t type);
    double fileImgQuality() const { return m_fileImgQuality; }
    void setFileImgQuality(double quality);
    bool isImgTypeSupportQuality() const { return m_fileImgSelectedType == 1; }
    static std::string documentExtension(int64_t type);
    static std::string pictureExtension(int64_t type);
    // The sheet's title, over its options and in its title bar, for the service and the kind of item shared.
    static std::string sheetTitle(const std::string& service, bool image);

    bool includeBranchConnections() const { return m_includeBranchConnections; }
    void setIncludeBranchConnections(bool on) { m_includeBranchConnections = on; }
    bool includeFloatingPictures() const { return m_includeFloatingPictures; }
    void setIncludeFloatingPictures(bool on) { m_includeFloatingPictures = on; }
    bool includeFloatingComments() const { return m_includeFloatingComments; }
    void setIncludeFloatingComments(bool on) { m_includeFloatingComments = on; }
    bool includeObjectIndicator() const { return m_includeObjectIndicator; }
    void setIncludeObjectIndicator(bool on) { m_includeObjectIndicator = on; }
    bool includeCommentIndicator() const { return m_includeCommentIndicator; }
    void setIncludeCommentIndicator(bool on) { m_includeCommentIndicator = on; }

    platform::Size imageSize() const { return m_imageSize; }
    void setImageSize(platform::Size size);
    double imageScale() const { return m_imageScale; }
    void setImageScale(double scale);
    double imageWidth() const;
    double imageHeight() const;

    // Reads the remembered options; at least one file kind stays on.
    void awakeFromNib();
    // Shows the options view of the share kind with its title, and the properties in its controls.
    void updateControls();
    // Remembers the options, whichever button it was, and ends the sheet with the tag as return code.
    void buttonAction(int64_t tag);
    void scaleAction() {}
    void saveState() const;
    // The stored dictionaries, or the defaults when the key is absent.
    static platform::PropertyValue::Dictionary settingsForImageView();
    static platform::PropertyValue::Dictionary settingsForFileView();

    // The view of the current kind (the file options or the picture options).
    const std::shared_ptr<platform::View>& view() const { return m_view; }
    const std::shared_ptr<platform::View>& fileView() const { return m_fileView; }
    const std::shared_ptr<platform::View>& imageView() const { return m_imageView; }
    // The sheet window the view is shown in, ended by the buttons.
    void setSheet(platform::Window* sheet) { m_sheet = sheet; }
    platform::TextField& titleField() const;
    platform::Button& shareButton() const;
    platform::Button& cancelButton() const;
    platform::Button& documentCheckbox() const { return *m_zvCheck; }
    platform::Button& pictureCheckbox() const { return *m_imageCheck; }
    platform::PopUpButton& documentPopUp() const { return *m_zvPopUp; }
    platform::PopUpButton& picturePopUp() const { return *m_imgPopUp; }
    platform::Slider& qualitySlider() const { return *m_quality; }

private:
    struct Buttons {
        std::shared_ptr<platform::TextField> title;
        std::shared_ptr<platform::Button> share;
        std::shared_ptr<platform::Button> cancel;
    };
    void buildFileView();
    void buildImageView();
    Buttons addCommonControls(platform::View& view);

    std::string m_service;
    std::string m_type;
    bool m_fileZVActive = true;
    bool m_fileImageActive = false;
    int64_t m_fileZVSelectedType = 0;
    int64_t m_fileImgSelectedType = 1;
    double m_fileImgQuality = 80;
    bool m_includeBranchConnections = true;
    bool m_includeFloatingPictures = true;
    bool m_includeFloatingComments = true;
    bool m_includeObjectIndicator = true;
    bool m_includeCommentIndicator = true;
    platform::Size m_imageSize{1024, 768};
    double m_imageScale = 100;

    platform::Window* m_sheet = nullptr;
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::View> m_fileView;
    std::shared_ptr<platform::View> m_imageView;
    Buttons m_fileButtons;
    Buttons m_imageButtons;
    std::shared_ptr<platform::Button> m_zvCheck;
    std::shared_ptr<platform::Button> m_imageCheck;
    std::shared_ptr<platform::PopUpButton> m_zvPopUp;
    std::shared_ptr<platform::PopUpButton> m_imgPopUp;
    std::shared_ptr<platform::Slider> m_quality;
    std::shared_ptr<platform::TextField> m_qualityLabel;
    std::shared_ptr<platform::Button> m_includes[5];
    std::shared_ptr<platform::Slider> m_scale;
    std::shared_ptr<platform::TextField> m_sizeLabel;
};
