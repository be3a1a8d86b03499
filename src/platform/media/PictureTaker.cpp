/*
 * Runs the camera window from begin() to a single call of the completion. A repeating timer polls
 * the open camera and puts each new frame into the image view, and that view's image is also what
 * takePicture() hands out. Taking, cancelling and closing the window all end in finish(). The
 * stored completion marks a running session, so clearing it is what ends one.
 */
#include "platform/media/PictureTaker.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Timer.h"
#include "platform/media/CameraCapture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// About 67 ms between polls. A poll does not wait for a frame, so the interval caps the preview's
// rate without blocking the interface.
constexpr double FrameInterval = 1.0 / 15;

} // namespace

std::shared_ptr<PictureTaker> PictureTaker::sharedPictureTaker() {
    // Must live in a shared_ptr, because makeWindow() calls shared_from_this() for the targets of
    // its controls.
    static auto shared = std::make_shared<PictureTaker>();
    return shared;
}

PictureTaker::PictureTaker() {
    setActionHandler("takePicture:", [this](UserInterfaceItem*) { takePicture(); });
    setActionHandler("cancel:", [this](UserInterfaceItem*) { cancel(); });
    setActionHandler("chooseCamera:", [this](UserInterfaceItem*) {
        // The index is negative when nothing is selected, and the cast to size_t would turn that
        // into a huge one.
        if (m_cameraPopUp->indexOfSelectedItem() >= 0)
            chooseCamera(size_t(m_cameraPopUp->indexOfSelectedItem()));
    });
}

PictureTaker::~PictureTaker() {
    // The timer's handler captures this, so the timer has to be invalidated before the object
    // goes.
    stopCamera();
}

void PictureTaker::begin(Completion completion) {
    // Fetched first because makeWindow() creates the controls used below; before that
    // m_cameraPopUp is null.
    auto window = this->window();
    // During a session the window only comes forward; the first completion and the chosen camera
    // stay as they are.
    if (isRunning()) {
        window->makeKeyAndOrderFront();
        return;
    }
    m_completion = std::move(completion);
    m_cameraPopUp->removeAllItems();
    m_cameraPopUp->addItemsWithTitles(CameraCapture::cameraNames());
    m_cameraPopUp->selectItemAtIndex(0);
    window->center();
    window->makeKeyAndOrderFront();
    chooseCamera(0);
}

void PictureTaker::chooseCamera(size_t index) {
    // The old camera is released before the new one is opened, since a device may refuse a second
    // user. Clearing the image keeps takePicture() from handing out a frame of the previous
    // camera, and the button stays disabled until showNextFrame() gets a first frame.
    stopCamera();
    m_preview->setImage(std::nullopt);
    std::string message;
    m_camera = CameraPreview::open(index, &message);
    setMessage(m_camera ? std::string() : message);
    m_takeButton->setEnabled(false);
    if (m_camera)
        m_timer = Timer::scheduledTimer(FrameInterval, true, [this](Timer&) { showNextFrame(); });
}

void PictureTaker::showNextFrame() {
    if (!m_camera)
        return;
    if (auto frame = m_camera->nextFrame()) {
        m_preview->setImage(std::move(frame));
        m_takeButton->setEnabled(true);
        return;
    }
    // No frame and no failure means none has arrived yet, and the timer goes on. The text is a
    // copy, so it remains valid after stopCamera() has destroyed the camera. The last frame stays
    // in the view.
    if (const std::string failure = m_camera->failure(); !failure.empty()) {
        stopCamera();
        m_takeButton->setEnabled(false);
        setMessage(failure);
    }
}

void PictureTaker::takePicture() {
    // Uses the frame on show rather than waiting for another, so the result is what the user saw.
    if (!isRunning() || !m_preview->image())
        return;
    finish(m_preview->image());
}

void PictureTaker::cancel() {
    finish(std::nullopt);
}

void PictureTaker::windowWillClose(Window&) {
    finish(std::nullopt);
}

// Stops the camera and hands the picture on; the window closes first, so a completion may open the next one.
void PictureTaker::finish(std::optional<Image> picture) {
    // Runs even without a session, so a camera started by chooseCamera() alone is stopped as well.
    stopCamera();
    if (!m_completion)
        return;
    // The completion is taken out before the window closes: windowWillClose() calls finish()
    // again, and that nested call must find nothing to report. Otherwise a taken picture would be
    // followed, or preceded, by an empty result.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (isWindowLoaded() && window()->isVisible())
        window()->close();
    completion(std::move(picture));
}

void PictureTaker::stopCamera() {
    // The timer goes first, so no poll comes after the camera has been released.
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_camera.reset();
}

const std::optional<Image>& PictureTaker::shownFrame() const {
    return m_preview->image();
}

std::string PictureTaker::messageText() const {
    return m_message->stringValue();
}

void PictureTaker::setMessage(const std::string& text) {
    // The text serves as the key for localization; an empty one is not looked up and hides the
    // line.
    m_message->setStringValue(text.empty() ? text : localizedString(text));
    m_message->setHidden(text.empty());
}

std::shared_ptr<Window> PictureTaker::makeWindow() {
    const double width = 352, height = 348;
    auto window = std::make_shared<Window>(Rect(0, 0, width, height), Window::Titled | Window::Closable);
    window->setTitle(localizedString("Photo"));
    window->setDelegate(this);
    auto content = std::make_shared<View>(Rect(0, 0, width, height));
    window->setContentView(content);
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    m_cameraPopUp = std::make_shared<PopUpButton>(Rect(16, height - 40, width - 32, 26));
    m_cameraPopUp->setAction("chooseCamera:");
    m_cameraPopUp->setTarget(self);
    m_cameraPopUp->setAccessibilityLabel(localizedString("Camera"));
    m_cameraPopUp->setAccessibilityIgnored(false);
    content->addSubview(m_cameraPopUp);
    m_preview = std::make_shared<ImageView>(Rect(16, 56, 320, 240));
    m_preview->setImageScaling(ImageScaling::ProportionallyUpOrDown);
    m_preview->setAccessibilityLabel(localizedString("Camera preview"));
    m_preview->setAccessibilityIgnored(false);
    content->addSubview(m_preview);
    m_message = TextField::labelWithString("");
    // Lies across the middle of the preview (160 to 194 within 56 to 296) and is added after it,
    // so it is drawn on top where the picture is missing.
    m_message->setFrame(Rect(16, 160, 320, 34));
    m_message->setAlignment(TextAlignment::Center);
    m_message->setHidden(true);
    content->addSubview(m_message);
    auto cancelButton = Button::buttonWithTitle(localizedString("Cancel"), "cancel:");
    // Ends at 232, eight points before Take Photo starts at 240; that one ends at 336, level with
    // the preview's right edge.
    cancelButton->setFrame(Rect(width - 210, 16, 90, 28));
    cancelButton->setTarget(self);
    content->addSubview(cancelButton);
    m_takeButton = Button::buttonWithTitle(localizedString("Take Photo"), "takePicture:");
    m_takeButton->setFrame(Rect(width - 112, 16, 96, 28));
    m_takeButton->setTarget(self);
    m_takeButton->setKeyEquivalent("\r");
    content->addSubview(m_takeButton);
    return window;
}

} // namespace platform
