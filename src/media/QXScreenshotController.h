#pragma once

#include "media/QXCaptureSourceItem.h"
#include "media/QXScreenSelectionView.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Image;
class Sound;
class Timer;
} // namespace platform

// Pictures of the screens for capture: all screens at once, or a region the user drags in a small panel
// that follows the pointer. A shutter sound plays for each picture.
class QXScreenshotController : public platform::WindowController,
                               public platform::WindowDelegate,
                               public QXScreenSelectionViewDelegate {
public:
    using ReturnBlock = std::function<void(std::optional<platform::Image> image, bool cancelled)>;

    QXScreenshotController();
    ~QXScreenshotController() override;

    bool isBusy() const { return bool(m_returnBlock); }
    // One picture per screen in screen order, named "Screen - date", "Screen 1 - date", ...; none while busy.
    std::optional<std::vector<QXCaptureImage>> captureAllScreens();
    // Starts a region capture; a second one while busy beeps and is dropped.
    void captureRegionUsingBlock(ReturnBlock block);

    QXScreenSelectionView& selectionView();
    const std::shared_ptr<platform::Sound>& cameraSound() const { return m_cameraSound; }

    void screenSelectionWillStart() override {}
    void screenSelectionDidFinish(const platform::Rect& rect) override;
    void selectionDidChange() override;
    // Keeps the panel around the pointer (and the selection while dragging).
    void adjustToSelectionView();
    // The pointer moved (from the window or the global watch).
    void mouseMovedTo(platform::Point screenPoint);

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    void playCameraSound();
    void installMonitors();
    void removeMonitors();

    ReturnBlock m_returnBlock;
    std::shared_ptr<QXScreenSelectionView> m_selectionView;
    std::shared_ptr<platform::Timer> m_globalMonitor;
    std::shared_ptr<platform::Sound> m_cameraSound;
};
