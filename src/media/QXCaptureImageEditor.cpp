/*
 * Shows a picture with a strip of tools and commands, and turns what the user does there into
 * changes of the picture held by the image view. A segment's tag decides its path: tags from 200
 * set a tool mode, lower ones run a command once and leave no tool chosen. With the crop or
 * annotate tool, a finished selection calls back and redraws the picture at once. Rotation is kept
 * as an angle in the image view and is drawn into the pixels only by currentImage(), so code that
 * builds on its result must reset the angle. The views are made by view(), which the accessors
 * call.
 */
#include "media/QXCaptureImageEditor.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageEditPanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "media/QXCaptureImageView.h"

#include <cmath>
#include <string_view>

namespace {

constexpr const char targetTypeKey[] = "QXCaptureImageEditor.targetType";
constexpr double toolsHeight = 30;

// Read in both directions: actionForTag() goes from tag to name and performImageAction() from name
// to tag. The zoom commands must keep the unbroken range 104 to 107, which is tested there as a
// range.
const std::pair<int64_t, const char*> commandTags[] = {
    {101, "crop:"},         {102, "rotateImageLeft:"},    {103, "rotateImageRight:"},
    {104, "zoomImageToFit:"}, {105, "zoomImageToActualSize:"}, {106, "zoomIn:"},
    {107, "zoomOut:"},      {108, "flipImageHorizontal:"}, {109, "flipImageVertical:"},
};

} // namespace

// The same default is used in editorViewWillAddToView() when no number is stored.
QXCaptureImageEditor::QXCaptureImageEditor() {
    m_targetType = 4;
}

// Built once and then returned as it is. The panel must already be held by a shared pointer, since
// the buttons take it as their target through shared_from_this().
std::shared_ptr<platform::View> QXCaptureImageEditor::view() {
    if (m_view)
        return m_view;
    using platform::Rect;
    using platform::View;
    const Rect frame(0, 0, 520, 360);
    m_view = std::make_shared<View>(frame);
    m_view->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_scrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, frame.width(), frame.height() - toolsHeight));
    m_scrollView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_imageView = std::make_shared<QXCaptureImageView>(m_scrollView->frame());
    // The mode is looked up when the selection is reported, not when the handler is set, so one
    // handler serves all tools. In the plain selection modes the selection just stays for a later
    // crop command.
    m_imageView->setSelectionHandler([this] {
        if (m_toolMode == ToolModeCrop)
            crop();
        else if (m_toolMode == ToolModeAnnotate)
            annotate();
    });
    m_scrollView->setDocumentView(m_imageView);
    m_view->addSubview(m_scrollView);
    // The width is 0 for now, as it depends on the segments added below.
    m_toolsSegment = std::make_shared<platform::SegmentedControl>(Rect(4, frame.height() - toolsHeight + 3, 0, 24));
    // Commands (tags below 200) and the tools drawn as symbols are narrow; the worded tools are wider.
    const std::pair<int64_t, const char*> segments[] = {{102, "⟲"}, {103, "⟳"}, {108, "⇆"}, {109, "⇅"},
                                                        {104, "Fit"}, {105, "1:1"}, {106, "+"}, {107, "−"},
                                                        {101, "✂"},   {201, "Select"}, {203, "◯"},
                                                        {204, "Lasso"}, {205, "Crop"}, {207, "✎"}};
    m_toolsSegment->setSegmentCount(int64_t(std::size(segments)));
    double width = 0;
    for (size_t index = 0; index < std::size(segments); ++index) {
        // size() counts bytes, and a symbol such as ◯ takes three in UTF-8, so only labels of four
        // bytes or more count as words. "Fit" stays narrow because its tag is below 200.
        const bool worded = segments[index].first >= 200 && std::string_view(segments[index].second).size() > 3;
        const double segmentWidth = worded ? 46 : 28;
        m_toolsSegment->setLabelForSegment(segments[index].second, int64_t(index));
        m_toolsSegment->setTagForSegment(segments[index].first, int64_t(index));
        m_toolsSegment->setWidthForSegment(segmentWidth, int64_t(index));
        width += segmentWidth;
    }
    // Eleven narrow segments and three wide ones give 308 + 138 = 446, so the strip ends at 454,
    // just short of the Adjust button at 458.
    m_toolsSegment->setFrame(Rect(4, frame.height() - toolsHeight + 3, width + 4, 24));
    m_toolsSegment->setAutoresizingMask(View::MinYMargin);
    m_toolsSegment->setAction("segmentAction:");
    m_toolsSegment->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    setActionHandler("segmentAction:", [this](platform::UserInterfaceItem*) { segmentAction(); });
    m_view->addSubview(m_toolsSegment);
    auto adjust = platform::Button::buttonWithTitle(platform::localizedString("Adjust"), "editPanel:");
    adjust->setFrame(Rect(frame.width() - 62, frame.height() - toolsHeight + 3, 58, 24));
    adjust->setAutoresizingMask(View::MinXMargin | View::MinYMargin);
    adjust->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    setActionHandler("editPanel:", [this](platform::UserInterfaceItem*) { editPanel(); });
    m_view->addSubview(adjust);
    return m_view;
}

QXCaptureImageView& QXCaptureImageEditor::imageView() {
    view();
    return *m_imageView;
}

platform::SegmentedControl& QXCaptureImageEditor::toolsSegment() {
    view();
    return *m_toolsSegment;
}

// Sets up the image view for the mode: whether dragging selects at all, and in which shape. Crop
// drags a rectangle and annotate an ellipse; a mode not named here turns selecting off.
void QXCaptureImageEditor::setToolMode(ToolMode mode) {
    m_toolMode = mode;
    imageView().setSelects(mode == ToolModeSelect || mode == ToolModeSelectRect || mode == ToolModeSelectEllipse ||
                           mode == ToolModeSelectLasso || mode == ToolModeCrop || mode == ToolModeAnnotate);
    using Shape = QXCaptureImageView::Shape;
    imageView().setSelectionShape(mode == ToolModeSelectEllipse || mode == ToolModeAnnotate ? Shape::Ellipse
                                  : mode == ToolModeSelectLasso                           ? Shape::Lasso
                                                                                          : Shape::Rectangle);
}

// The selection and the angle belong to the previous picture, so they are cleared before the new
// one is set and fitted.
void QXCaptureImageEditor::setImage(const platform::Image& image) {
    imageView().setSelectionRect(std::nullopt);
    imageView().setRotationAngle(0);
    imageView().setImage(image);
    imageView().zoomImageToFit();
}

// Returns the picture as shown, with its rotation drawn in, or nothing if the view was never made
// or holds no picture. The image view's own picture and angle are not changed.
std::optional<platform::Image> QXCaptureImageEditor::currentImage() const {
    if (!m_imageView || !m_imageView->image())
        return std::nullopt;
    const platform::Image& image = *m_imageView->image();
    platform::Size size = image.size();
    // The second fmod brings negative angles into 0 to 360: -90 becomes 270 and so quarter 3.
    // Rounding can give 4 for an angle such as 350, which the % 4 turns back into 0.
    double degrees = std::fmod(std::fmod(m_imageView->rotationAngle() * 180 / M_PI, 360) + 360, 360);
    int quarter = int(std::lround(degrees / 90)) % 4;
    // An odd number of quarter turns swaps the sides, so a 400 x 300 picture needs a 300 x 400
    // canvas.
    platform::Size turned = quarter % 2 ? platform::Size{size.height, size.width} : size;
    return platform::Image::withSize(turned, false, [&](const platform::Rect&) {
        auto* graphics = platform::Graphics::current();
        // Turning about the centre of the new canvas and drawing the picture centred on that point
        // makes it fill the canvas exactly at each quarter turn.
        graphics->translate(turned.width / 2, turned.height / 2);
        graphics->rotateByDegrees(quarter * 90);
        image.drawInRect({-size.width / 2, -size.height / 2, size.width, size.height});
    });
}

std::optional<std::string> QXCaptureImageEditor::actionForTag(int64_t tag) {
    for (const auto& [known, action] : commandTags)
        if (known == tag)
            return action;
    return std::nullopt;
}

// Tool tags are the mode's value plus 200, which keeps them apart from the command tags;
// toolForTag() undoes this, so 205 gives mode 5.
int64_t QXCaptureImageEditor::tagForTool(ToolMode mode) {
    return 200 + int64_t(mode);
}

std::optional<QXCaptureImageEditor::ToolMode> QXCaptureImageEditor::toolForTag(int64_t tag) {
    // The limits must follow the enum: a mode with a value above 7 would be refused here.
    if (tag < 200 || tag > 207)
        return std::nullopt;
    return ToolMode(tag - 200);
}

// Restores the kind saved by editorViewWillRemove() and drops the tool, so the panel appears with
// none chosen.
void QXCaptureImageEditor::editorViewWillAddToView(platform::View&) {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(targetTypeKey);
    m_targetType = value.isNumber() ? int(value.integerValue()) : 4;
    setToolMode(ToolModeNone);
}

void QXCaptureImageEditor::editorViewDidAddToView() {
    // The editor sets the picture before it gives the panel its frame, so the fit has to be made
    // again at the final size.
    imageView().zoomImageToFit();
    updateUI();
}

void QXCaptureImageEditor::editorViewWillRemove() {
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(m_targetType, targetTypeKey);
}

// Makes the strip follow m_toolMode. With no tool the selected segment, if there is one, is
// released; a mode that has no segment leaves the strip as it is.
void QXCaptureImageEditor::updateUI() {
    auto& segment = toolsSegment();
    if (m_toolMode == ToolModeNone) {
        if (segment.selectedSegment() >= 0)
            segment.setSelectedForSegment(false, segment.selectedSegment());
        return;
    }
    int64_t tag = tagForTool(m_toolMode);
    if (segment.selectedSegmentTag() == tag)
        return;
    for (int64_t index = 0; index < segment.segmentCount(); ++index)
        if (segment.tagForSegment(index) == tag)
            segment.setSelectedSegment(index);
}

void QXCaptureImageEditor::segmentAction() {
    int64_t tag = toolsSegment().selectedSegmentTag();
    if (tag >= 200) {
        setToolMode(toolForTag(tag).value_or(ToolModeNone));
    } else {
        // The command runs before the mode is reset, because crop needs the selection made with
        // the tool still in use. The updateUI() at the end then releases the segment, so a command
        // does not stay highlighted.
        if (auto action = actionForTag(tag))
            performImageAction(*action);
        setToolMode(ToolModeNone);
    }
    updateUI();
}

void QXCaptureImageEditor::doZoom(int64_t tag) {
    auto& image = imageView();
    if (tag == 104)
        image.zoomImageToFit();
    else if (tag == 105)
        image.setZoomFactor(1);
    else if (tag == 106)
        image.setZoomFactor(image.zoomFactor() * 1.414214);
    else if (tag == 107)
        image.setZoomFactor(image.zoomFactor() * 0.7071068);
    updateUI();
}

void QXCaptureImageEditor::crop() {
    auto& view = imageView();
    // The selection is applied to the turned picture, so the two are fetched together before
    // either is changed.
    auto selection = view.selectionInPicture();
    auto turned = currentImage();
    if (!selection || !turned)
        return;
    const platform::Size size = turned->size();
    // Widened to whole units and then cut to the picture, so a drag past the edge adds no blank
    // border. If nothing is left, the picture and the selection stay.
    const platform::Rect area = selection->integral().intersection({0, 0, size.width, size.height});
    if (area.isEmpty())
        return;
    auto cropped = platform::Image::withSize(area.size, false, [&](const platform::Rect&) {
        // Shifts the picture so that the area's corner lands on the origin: for an area at (40,
        // 30) it is drawn at (-40, -30), and the canvas cuts off the rest.
        turned->drawInRect({-area.minX(), -area.minY(), size.width, size.height});
    });
    view.setSelectionRect(std::nullopt);
    // The turn is already in the cropped pixels, so keeping the angle would turn the picture
    // twice.
    view.setRotationAngle(0);
    view.setImage(cropped);
}

// The ellipse dragged in the annotate tool is drawn into the picture (as shown, turned) as a red outline.
void QXCaptureImageEditor::annotate() {
    auto& view = imageView();
    auto selection = view.selectionInPicture();
    auto turned = currentImage();
    // Cleared even if nothing can be drawn, but only after it has been read above.
    view.setSelectionRect(std::nullopt);
    if (!selection || !turned)
        return;
    const platform::Size size = turned->size();
    auto annotated = platform::Image::withSize(size, false, [&](const platform::Rect&) {
        turned->drawInRect({0, 0, size.width, size.height});
        // The inset is half the line width of 3, so the outer edge of the stroke meets the dragged
        // outline instead of passing it.
        auto oval = platform::BezierPath::withOval(selection->insetBy(1.5, 1.5));
        oval.setLineWidth(3);
        platform::Color::rgb(1, 0, 0).setStroke();
        oval.stroke();
    });
    // As in crop(), the turn is now part of the pixels.
    view.setRotationAngle(0);
    view.setImage(annotated);
}

void QXCaptureImageEditor::performImageAction(const std::string& action) {
    auto& image = imageView();
    // Crop comes first because it needs the selection, which the line below clears for the other
    // actions.
    if (action == "crop:") {
        crop();
        return;
    }
    image.setSelectionRect(std::nullopt);
    if (action == "rotateImageLeft:")
        image.rotateImageLeft();
    else if (action == "rotateImageRight:")
        image.rotateImageRight();
    else if (action == "flipImageHorizontal:" || action == "flipImageVertical:") {
        // The flip is made in the picture itself, which keeps its turn.
        if (auto original = image.image()) {
            platform::Size size = original->size();
            bool flipX = action == "flipImageHorizontal:";
            // Saved and set again so that the turn survives the change of picture.
            double angle = image.rotationAngle();
            image.setImage(platform::Image::withSize(size, false, [&](const platform::Rect&) {
                auto* graphics = platform::Graphics::current();
                // Mirrors about the picture's own middle: scaling by -1 sends x to -x and the
                // shift brings it back, so in a 400 wide picture x = 10 lands at 390.
                graphics->translate(flipX ? size.width : 0, flipX ? 0 : size.height);
                graphics->scale(flipX ? -1 : 1, flipX ? 1 : -1);
                original->drawInRect({0, 0, size.width, size.height});
            }));
            image.setRotationAngle(angle);
        }
    } else if (auto tag = [&]() -> int64_t {
                   // Finds the tag for the name, with 0 for an unknown one. Only the four zoom
                   // tags pass the range test, so other names do nothing more than clear the
                   // selection.
                   for (const auto& [known, name] : commandTags)
                       if (action == name)
                           return known;
                   return 0;
               }();
               tag >= 104 && tag <= 107)
        doZoom(tag);
}

// The shared adjustments panel beside the editor window, editing the image view's picture; a child of the
// editor window, it goes when the editor closes.
void QXCaptureImageEditor::editPanel() {
    auto& panel = platform::ImageEditPanel::sharedImageEditPanel();
    if (auto* window = imageView().window()) {
        const platform::Rect frame = window->frame();
        // Puts the panel against the window's right edge, level with its bottom.
        panel.setFrameOrigin({frame.maxX(), frame.minY()});
        // The panel is shared, so it may still belong to another window or already to this one; it
        // is attached only when the parent differs.
        if (panel.parentWindow() != window)
            window->addChildWindow(panel.shared_from_this());
    }
    // The source is set before the reload so that the panel reads its values from this picture.
    panel.setDataSource(std::static_pointer_cast<QXCaptureImageView>(imageView().shared_from_this()));
    panel.reloadData();
    panel.makeKeyAndOrderFront();
}
