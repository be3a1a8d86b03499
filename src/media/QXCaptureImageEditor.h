#pragma once

#include "media/QXEditorPanelController.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace platform {
class ScrollView;
class SegmentedControl;
} // namespace platform
class QXCaptureImageView;

// The image panel: the picture zoomed, turned and cropped in an image view, a tools control whose segment
// tags name the commands (101 crop .. 109 flip vertically) and the tool modes (200 none .. 207 annotate).
class QXCaptureImageEditor : public QXEditorPanelController {
public:
    enum ToolMode { ToolModeNone, ToolModeSelect, ToolModeSelectRect, ToolModeSelectEllipse, ToolModeSelectLasso,
                    ToolModeCrop, ToolModeRotate, ToolModeAnnotate };

    QXCaptureImageEditor();
    std::shared_ptr<platform::View> view() override;
    QXCaptureImageView& imageView();
    platform::SegmentedControl& toolsSegment();

    void setImage(const platform::Image& image);
    // The picture as edited (turned and flipped), at its own size.
    std::optional<platform::Image> currentImage() const;
    ToolMode toolMode() const { return m_toolMode; }
    // The select tools and the crop tool let a drag select a rectangle, an ellipse or a lasso outline; in the crop
    // tool the drag crops at once (to the rectangle around the selection), in the annotate tool it draws an ellipse.
    void setToolMode(ToolMode mode);

    // The action name of a command tag, the tag of a mode, the mode of a tag.
    static std::optional<std::string> actionForTag(int64_t tag);
    static int64_t tagForTool(ToolMode mode);
    static std::optional<ToolMode> toolForTag(int64_t tag);

    void editorViewWillAddToView(platform::View& container) override;
    void editorViewDidAddToView() override;
    void editorViewWillRemove() override;
    void updateUI();
    void segmentAction();
    void doZoom(int64_t tag);
    void chooseTarget(int64_t tag) { m_targetType = int(tag); }
    // Opens the shared image edit panel at the editor window's right edge on the image view's picture.
    void editPanel();
    // Runs a command of the tools control on the image view. "crop:" cuts the turned picture to the
    // selection (nothing without one); every other command drops the selection.
    void performImageAction(const std::string& action);
    void crop();
    void annotate();

private:
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QXCaptureImageView> m_imageView;
    std::shared_ptr<platform::SegmentedControl> m_toolsSegment;
    ToolMode m_toolMode = ToolModeNone;
};
