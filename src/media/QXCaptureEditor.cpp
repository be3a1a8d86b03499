/*
 * Runs the window in which a captured source is edited: it shows the panel that fits the source's
 * kind and writes the edited content back into the source when Done or Cancel is pressed. The
 * coordinator holds the chosen source and target, and its notifications drive the window: a new
 * source becomes the current resource and the panel is matched to it, while a new target only
 * repeats the matching. The containers and buttons exist once window() has made them, so
 * showWindow(), adaptViewToResource() and the sidebar methods call it first. The panels and the
 * metadata strip are made on first use and then kept.
 */
#include "media/QXCaptureEditor.h"

#include "media/QXCaptureController.h"
#include "media/QXCaptureCoordinator.h"
#include "media/QXCaptureImageEditor.h"
#include "media/QXCaptureMetaEditor.h"
#include "media/QXCaptureSourceItem.h"
#include "media/QXCaptureTextEditor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "utilities/HSIKImageView.h"

#include <algorithm>

namespace {

// The sizes the window opens with; on a resize the sidebar keeps its width and the bar its height,
// and the main area takes up the difference.
constexpr double sidebarWidth = 220, barHeight = 44, windowWidth = 760, windowHeight = 520;

std::string editorLocalized(const std::string& key) {
    return platform::localizedString(key, "Capture_Localizable");
}

} // namespace

// The action names must match those given to the buttons in makeWindow(), since a button finds its
// handler by name. A sender that is not a button reaches buttonAction() as null and is handled as
// Cancel.
QXCaptureEditor::QXCaptureEditor(QXCaptureCoordinator& coordinator) : m_coordinator(coordinator) {
    setActionHandler("buttonAction:", [this](platform::UserInterfaceItem* sender) {
        buttonAction(dynamic_cast<platform::Button*>(sender));
    });
    setActionHandler("toggleSidebar:", [this](platform::UserInterfaceItem*) { toggleSidebar(); });
}

// The observers and the delayed call from showWindow() hold a bare this, so both must be dropped
// before the object goes.
QXCaptureEditor::~QXCaptureEditor() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

QXCaptureMetaEditor& QXCaptureEditor::metaEditor() {
    if (!m_metaEditor)
        m_metaEditor = std::make_shared<QXCaptureMetaEditor>();
    return *m_metaEditor;
}

QXCaptureImageEditor& QXCaptureEditor::imageEditor() {
    if (!m_imageEditor)
        m_imageEditor = std::make_shared<QXCaptureImageEditor>();
    return *m_imageEditor;
}

QXCaptureTextEditor& QXCaptureEditor::textEditor() {
    if (!m_textEditor)
        m_textEditor = std::make_shared<QXCaptureTextEditor>();
    return *m_textEditor;
}

// Asking for the list makes both panels if they do not exist yet, so setCurrentEditor() does so
// too, even for null.
std::vector<QXEditorPanelController*> QXCaptureEditor::availableEditors() {
    return {&imageEditor(), &textEditor()};
}

// The pointer does not own the panel; the shared pointers in m_imageEditor and m_textEditor keep
// it alive. A panel from anywhere else throws, and the current one then stays as it was.
void QXCaptureEditor::setCurrentEditor(QXEditorPanelController* editor) {
    auto editors = availableEditors();
    if (editor && std::find(editors.begin(), editors.end(), editor) == editors.end())
        throw platform::InternalInconsistencyException("Invalid parameter not satisfying: editor");
    m_currentEditor = editor;
}

// The metadata strip gets a bare pointer while m_currentResource holds the shared one, so the two
// have to be changed together here. Null is passed on when no source is selected.
void QXCaptureEditor::setCurrentResource(std::shared_ptr<QXCaptureSourceItem> resource) {
    m_currentResource = std::move(resource);
    metaEditor().setResource(m_currentResource.get());
}

// The window: the sidebar at the left, the main area beside it, and a bar of buttons along the bottom.
std::shared_ptr<platform::Window> QXCaptureEditor::makeWindow() {
    using platform::Rect;
    using platform::View;
    auto window = std::make_shared<platform::Window>(Rect(0, 0, windowWidth, windowHeight),
                                                     platform::Window::Titled | platform::Window::Closable |
                                                         platform::Window::Resizable);
    window->setTitle(editorLocalized("Capture"));
    window->setDelegate(this);
    auto content = std::make_shared<View>(Rect(0, 0, windowWidth, windowHeight));
    window->setContentView(content);
    // The y axis runs upwards, so the bar takes the lowest 44 points and both areas start above
    // it: 520 - 44 leaves them 476 high.
    const double areaHeight = windowHeight - barHeight;
    m_coordinatorContainer = std::make_shared<View>(Rect(0, barHeight, sidebarWidth, areaHeight));
    m_coordinatorContainer->setAutoresizingMask(View::HeightSizable);
    content->addSubview(m_coordinatorContainer);
    m_container = std::make_shared<View>(Rect(sidebarWidth, barHeight, windowWidth - sidebarWidth, areaHeight));
    m_container->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    content->addSubview(m_container);
    // shared_from_this() needs an existing shared owner, which is why the targets are set here and
    // not in the constructor.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    m_sideButton = platform::Button::buttonWithTitle("◧", "toggleSidebar:");
    m_sideButton->setFrame(Rect(8, 8, 36, 28));
    m_sideButton->setTarget(self);
    content->addSubview(m_sideButton);
    m_cancelButton = platform::Button::buttonWithTitle(editorLocalized("Cancel"), "buttonAction:");
    // Cancel spans 572 to 658 and Done 664 to 750 in the 760 wide window; the flexible left margin
    // keeps both at the right edge when the window grows.
    m_cancelButton->setFrame(Rect(windowWidth - 188, 8, 86, 28));
    m_cancelButton->setAutoresizingMask(View::MinXMargin);
    m_cancelButton->setTarget(self);
    content->addSubview(m_cancelButton);
    m_doneButton = platform::Button::buttonWithTitle(editorLocalized("Done"), "buttonAction:");
    m_doneButton->setFrame(Rect(windowWidth - 96, 8, 86, 28));
    m_doneButton->setAutoresizingMask(View::MinXMargin);
    m_doneButton->setTarget(self);
    content->addSubview(m_doneButton);
    return window;
}

void QXCaptureEditor::showWindow() {
    auto window = this->window();
    // The coordinator's view is put in only once, so showing the window again finds it in place.
    if (m_coordinatorContainer->subviews().empty()) {
        auto sidebar = m_coordinator.view();
        sidebar->setFrame({0, 0, m_coordinatorContainer->frame().width(), m_coordinatorContainer->frame().height()});
        m_coordinatorContainer->addSubview(sidebar);
    }
    // The flag keeps a second showWindow() from registering the observers twice. Passing the
    // coordinator as the sender limits them to this coordinator's notifications.
    if (!m_observing) {
        m_observing = true;
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, QXCaptureCoordinatorSourceDidChangeNotification, &m_coordinator,
                           [this](const platform::Notification&) { coordinatorSourceDidChange(); });
        center.addObserver(this, QXCaptureCoordinatorTargetDidChangeNotification, &m_coordinator,
                           [this](const platform::Notification&) { adaptViewToResource(); });
    }
    // setShowSidebar() only stores the flag, so a choice made before the window was shown takes
    // effect here.
    if (m_showSidebar)
        showSidebarWithAnimation(false);
    else
        hideSidebarWithAnimation(false);
    setCurrentResource(m_coordinator.selectedResourceItem());
    adaptViewToResource();
    platform::WindowController::showWindow();
    // A delay of 0 leaves the reload to a later pass of the run loop, after this method has
    // returned.
    platform::RunLoop::main().performAfterDelay(this, [this] { updateUI(); }, 0);
}

void QXCaptureEditor::updateUI() {
    m_coordinator.reload();
    adaptViewToResource();
}

void QXCaptureEditor::coordinatorSourceDidChange() {
    setCurrentResource(m_coordinator.selectedResourceItem());
    adaptViewToResource();
}

void QXCaptureEditor::adaptViewToResource() {
    window();
    // Kept before setCurrentEditor() changes it, so that the panel being replaced can still be
    // told of its removal.
    QXEditorPanelController* previous = m_currentEditor;
    std::shared_ptr<platform::View> panelView;
    // Without a source the type is 0 and neither branch runs, so the panel on show stays and only
    // the Done button is updated.
    int type = m_currentResource ? m_currentResource->resourceType() : 0;
    if (type == 2) {
        auto& text = textEditor();
        setCurrentEditor(&text);
        panelView = text.view();
        const auto& resource = m_currentResource->resource();
        platform::MutableAttributedString content;
        // The source may hold its text as raw data, a plain string or an attributed string, and
        // each is turned into one attributed string. Data in a format other than RTFD or RTF is
        // read as HTML.
        if (const auto* data = std::get_if<platform::Data>(&resource)) {
            const std::string& format = m_currentResource->resourceDataFormat();
            platform::DocumentReadingOptions options;
            options.documentType = format == kRTFDDataFormat ? platform::DocumentType::RTFD
                                   : format == kRTFDataFormat ? platform::DocumentType::RTF
                                                              : platform::DocumentType::HTML;
            // Text that cannot be read shows as empty.
            if (auto read = platform::AttributedString::fromData(*data, options))
                content = *read;
        } else if (const auto* plain = std::get_if<std::string>(&resource)) {
            content = platform::MutableAttributedString(*plain);
        } else if (const auto* rich = std::get_if<platform::AttributedString>(&resource)) {
            content = platform::MutableAttributedString(*rich);
        }
        text.setShowsInspectorBar(true);
        text.textView().setAttributedString(content);
    } else if (type == 1) {
        auto& image = imageEditor();
        setCurrentEditor(&image);
        panelView = image.view();
        if (const auto* picture = std::get_if<QXCaptureImage>(&m_currentResource->resource()))
            image.setImage(picture->image);
    }
    // The panel is always added before the metadata strip, so the front subview tells which panel
    // is on show. Removing a panel empties the container, strip included; the next block adds the
    // strip again.
    if (m_currentEditor != previous && previous && !m_container->subviews().empty() &&
        m_container->subviews().front() == previous->view()) {
        previous->editorViewWillRemove();
        while (!m_container->subviews().empty())
            m_container->subviews().back()->removeFromSuperview();
        previous->editorViewDidRemove();
    }
    // When the right panel is already in place nothing is added, and its add hooks do not run a
    // second time.
    if (panelView && (m_container->subviews().empty() || m_container->subviews().front() != panelView)) {
        auto window = this->window();
        platform::Rect bounds = m_container->bounds();
        auto meta = metaEditor().view();
        meta->setFrame({meta->frame().origin.x, meta->frame().origin.y, bounds.width(), meta->frame().height()});
        // The strip keeps its own height at the bottom and the panel gets the rest: in a container
        // 476 high, a strip of 60 would leave the panel 416, starting at 60.
        panelView->setFrame({bounds.origin.x, meta->frame().height(), bounds.width(), bounds.height() - meta->frame().height()});
        // The frames are set before the hooks run because the image panel fits its picture to the
        // view in the last one.
        m_currentEditor->editorViewWillAddToView(*m_container);
        m_container->addSubview(panelView);
        m_container->addSubview(meta);
        m_currentEditor->editorViewDidAddToView();
    }
    m_doneButton->setEnabled(m_coordinator.selectedController() != nullptr);
}

// Reads the content back only from the panel that belongs to the source's kind; if another is
// current it throws, so a source never receives the content of the wrong panel.
void QXCaptureEditor::prepareResult() {
    if (!m_currentResource)
        return;
    int type = m_currentResource->resourceType();
    if (type == 2) {
        if (m_currentEditor != m_textEditor.get())
            throw platform::InternalInconsistencyException("Wrong editor");
        // Whatever form the text had before, it is now an attributed string, so the data format is
        // changed along with it.
        m_currentResource->setResource(platform::AttributedString(m_textEditor->textView().textStorage()));
        m_currentResource->setResourceDataFormat(kTextFormat);
    } else if (type == 1) {
        if (m_currentEditor != m_imageEditor.get())
            throw platform::InternalInconsistencyException("Wrong editor");
        // The edited picture carries no name.
        if (auto image = m_imageEditor->currentImage())
            m_currentResource->setResource(QXCaptureImage{*image, {}});
    }
}

void QXCaptureEditor::buttonAction(platform::Button* sender) {
    // Focus is taken away from the field being edited before the content is read. The content is
    // stored for either button, even when there is no delegate to tell.
    window()->makeFirstResponder(nullptr);
    prepareResult();
    if (!m_delegate)
        return;
    if (sender == m_doneButton.get())
        m_delegate->captureEditorDoneEditing(*this);
    else
        m_delegate->captureEditorCancelEditing(*this);
}

void QXCaptureEditor::windowWillClose(platform::Window&) {
    if (m_delegate)
        m_delegate->captureEditorWillClose(*this);
}

// False before the window is made. A sidebar counts as hidden by its flag or by lying left of the
// window, where placeSidebar() puts it.
bool QXCaptureEditor::isSidebarVisible() const {
    if (!m_coordinatorContainer || m_coordinatorContainer->isHidden())
        return false;
    return m_coordinatorContainer->frame().origin.x >= 0;
}

// At a content width of 760, showing puts the sidebar at 0 and the main area at 220, 540 wide;
// hiding moves the sidebar to -220 and gives the main area all 760. The width is read anew because
// the user can resize the window.
void QXCaptureEditor::placeSidebar(bool shown) {
    double contentWidth = window()->contentView()->frame().width();
    platform::Rect side = m_coordinatorContainer->frame(), main = m_container->frame();
    m_coordinatorContainer->setFrame({shown ? 0 : -side.width(), side.origin.y, side.width(), side.height()});
    m_container->setFrame({shown ? side.width() : 0, main.origin.y, shown ? contentWidth - side.width() : contentWidth,
                           main.height()});
}

// The platform has no animator: the animated forms take the end frames at once and finish as the
// animation's completion would.
void QXCaptureEditor::hideSidebarWithAnimation(bool) {
    window();
    // The flag is set even when there is nothing to move, since setShowSidebar() may have left it
    // different from what is on screen.
    if (!isSidebarVisible()) {
        m_showSidebar = false;
        return;
    }
    placeSidebar(false);
    m_coordinatorContainer->setHidden(true);
    m_showSidebar = false;
}

void QXCaptureEditor::showSidebarWithAnimation(bool) {
    window();
    if (isSidebarVisible()) {
        m_showSidebar = true;
        return;
    }
    // The view must be unhidden as well as moved back, because hiding did both and
    // isSidebarVisible() checks both.
    m_coordinatorContainer->setHidden(false);
    placeSidebar(true);
    m_showSidebar = true;
}

void QXCaptureEditor::toggleSidebar() {
    if (m_showSidebar)
        hideSidebarWithAnimation(true);
    else
        showSidebarWithAnimation(true);
}
