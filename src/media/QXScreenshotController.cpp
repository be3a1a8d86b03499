/*
 * Takes pictures of whole screens at once, or of a region chosen in a small panel that follows the
 * pointer. A region capture stores the caller's block, shows the panel and polls the pointer with
 * a timer; the selection view reports changes, and each one moves or stretches the panel. When the
 * view reports the end, the timer stops, the region is read, the panel goes away and the block
 * receives the picture. The stored block doubles as the busy mark that keeps a second capture from
 * starting.
 */
#include "media/QXScreenshotController.h"

#include "media/QXCaptureController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Screen.h"
#include "platform/media/Sound.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenAccess.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Panel.h"
#include "utilities/NSImageEx.h"

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;

constexpr double panelSize = 64;

// Rounds outwards so that no part is lost: x 10.5 with width 64 becomes 10 to 75, width 65. Whole
// coordinates pass unchanged.
Rect screenshotIntegral(const Rect& rect) {
    double x = std::floor(rect.origin.x), y = std::floor(rect.origin.y);
    return Rect(x, y, std::ceil(rect.origin.x + rect.width()) - x, std::ceil(rect.origin.y + rect.height()) - y);
}

Rect unionRect(const Rect& a, const Rect& b) {
    double x = std::min(a.minX(), b.minX()), y = std::min(a.minY(), b.minY());
    return Rect(x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y);
}

} // namespace

QXScreenshotController::QXScreenshotController() = default;

// The timer's handler holds a bare pointer to this controller, so it must be stopped here.
QXScreenshotController::~QXScreenshotController() {
    removeMonitors();
}

// The panel: borderless, 64 by 64 at the least, on a clear background, the selection view filling it.
std::shared_ptr<platform::Window> QXScreenshotController::makeWindow() {
    // Non-activating: the windowing backend places it where its frame says, so it can follow the pointer.
    auto panel = std::make_shared<platform::Panel>(Rect(0, 0, panelSize, panelSize),
                                                   platform::Window::Borderless | platform::Window::NonactivatingPanel);
    panel->setMinSize({panelSize, panelSize});
    panel->setDelegate(this);
    panel->setBackgroundColor(platform::Color::clearColor());
    panel->setFloatingPanel(true);
    m_selectionView = std::make_shared<QXScreenSelectionView>(Rect(0, 0, panelSize, panelSize));
    // The view grows with the panel, so a long drag still has room to draw both ends.
    m_selectionView->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    m_selectionView->setDelegate(this);
    panel->setContentView(m_selectionView);
    return panel;
}

// Asking for the window first makes sure makeWindow has created the view.
QXScreenSelectionView& QXScreenshotController::selectionView() {
    window();
    return *m_selectionView;
}

void QXScreenshotController::playCameraSound() {
    // A sound still held means that the last one has not finished; it is left to play on.
    if (m_cameraSound)
        return;
    m_cameraSound = platform::Sound::soundNamed("camera");
    if (!m_cameraSound)
        return;
    m_cameraSound->setFinishedHandler([this](platform::Sound&, bool finished) {
        if (finished)
            m_cameraSound.reset();
    });
    // Dropping a sound that would not start lets the next capture try again.
    if (!m_cameraSound->play())
        m_cameraSound.reset();
}

std::optional<std::vector<QXCaptureImage>> QXScreenshotController::captureAllScreens() {
    if (isBusy()) {
        platform::Application::shared().beep();
        // No value means busy, unlike an empty list, which means that no screen gave a picture.
        return std::nullopt;
    }
    playCameraSound();
    std::vector<QXCaptureImage> pictures;
    std::string date = QXCaptureController::captureDateText();
    std::string screen = platform::localizedString("Screen", "Capture_Localizable");
    int64_t index = 0;
    for (const auto& display : platform::Screen::screens()) {
        auto image = captureScreenImageForRect(display.frame());
        std::string number = index == 0 ? std::string() : " " + std::to_string(index);
        // Counts a screen even if its picture failed, so the numbers in the names keep matching
        // the screen order.
        ++index;
        if (image)
            pictures.push_back({std::move(*image), screen + number + " - " + date});
    }
    return pictures;
}

void QXScreenshotController::captureRegionUsingBlock(ReturnBlock block) {
    if (isBusy()) {
        platform::Application::shared().beep();
        return;
    }
    m_returnBlock = std::move(block);
    auto& view = selectionView();
    view.reset();
    if (auto location = platform::ScreenAccess::shared().pointerLocation())
        view.setCurrentPoint(*location);
    // Called directly too, because the view reports nothing if the pointer is unknown or at (0,
    // 0), the point reset() leaves. The panel is thus in place before it is shown.
    adjustToSelectionView();
    installMonitors();
    platform::Cursor::crosshairCursor().push();
    window()->makeKeyAndOrderFront();
    // Escape pressed before any drag reaches the selection view, which ends the capture.
    window()->makeFirstResponder(&view);
}

// The pointer is watched wherever it is: the backend's pointer position, read every 30 ms.
void QXScreenshotController::installMonitors() {
    if (m_globalMonitor)
        return;
    m_globalMonitor = platform::Timer::scheduledTimer(0.03, true, [this](platform::Timer&) {
        if (auto location = platform::ScreenAccess::shared().pointerLocation())
            mouseMovedTo(*location);
    });
}

void QXScreenshotController::removeMonitors() {
    if (m_globalMonitor) {
        m_globalMonitor->invalidate();
        m_globalMonitor.reset();
    }
}

void QXScreenshotController::mouseMovedTo(Point screenPoint) {
    // During a drag the view's event loop sets the point itself, so the timer's reading is
    // ignored.
    if (!selectionView().dragging())
        selectionView().setCurrentPoint(screenPoint);
}

void QXScreenshotController::selectionDidChange() {
    adjustToSelectionView();
}

void QXScreenshotController::adjustToSelectionView() {
    auto& view = selectionView();
    Point current = view.currentPoint();
    // For the point (100, 50) the frame is (68, 18) with a size of 64 by 64. If a drag began there
    // and is now at (200, 50), the union below is 164 by 64.
    Rect frame = screenshotIntegral(Rect(current.x - panelSize / 2, current.y - panelSize / 2, panelSize, panelSize));
    if (view.dragging()) {
        Point start = view.startPoint();
        frame = unionRect(
            screenshotIntegral(Rect(start.x - panelSize / 2, start.y - panelSize / 2, panelSize, panelSize)), frame);
    }
    auto window = this->window();
    if (window->frame().size == frame.size)
        window->setFrameOrigin(frame.origin);
    else
        window->setFrame(frame, true);
}

void QXScreenshotController::screenSelectionDidFinish(const Rect& rect) {
    removeMonitors();
    std::optional<platform::Image> picture;
    // A discarded selection arrives as an empty rectangle: no sound, no reading of the screen, and
    // the block gets no picture.
    if (!rect.isEmpty()) {
        playCameraSound();
        picture = captureScreenImageForRect(rect);
    }
    window()->orderOut();
    // Taken out of the member before the call, so isBusy() is already false when the block runs.
    // The explicit null is needed because a moved-from std::function has no specified state.
    ReturnBlock block = std::move(m_returnBlock);
    m_returnBlock = nullptr;
    if (block)
        block(std::move(picture), false);
    // Balances the push in captureRegionUsingBlock.
    platform::Cursor::pop();
}
