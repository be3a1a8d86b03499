#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Button;
class CameraPreview;
class ImageView;
class PopUpButton;
class TextField;
class Timer;

// The camera window: a pop-up of the cameras present, the chosen camera's live picture, a line that says why there
// is none, and Take Photo and Cancel. The completion receives the picture taken, or nothing when the window is
// cancelled or closed.
class PictureTaker : public WindowController, public WindowDelegate {
public:
    using Completion = std::function<void(std::optional<Image>)>;

    static std::shared_ptr<PictureTaker> sharedPictureTaker();
    PictureTaker();
    ~PictureTaker() override;

    // Shows the window with the first camera running; the completion is called once.
    void begin(Completion completion);
    bool isRunning() const { return m_completion != nullptr; }
    // Starts the camera at that index of the pop-up in place of the running one.
    void chooseCamera(size_t index);
    void takePicture();
    void cancel();

    const std::optional<Image>& shownFrame() const;
    std::string messageText() const;

    void windowWillClose(Window& window) override;

protected:
    std::shared_ptr<Window> makeWindow() override;

private:
    void showNextFrame();
    void stopCamera();
    void finish(std::optional<Image> picture);
    void setMessage(const std::string& text);

    std::shared_ptr<PopUpButton> m_cameraPopUp;
    std::shared_ptr<ImageView> m_preview;
    std::shared_ptr<TextField> m_message;
    std::shared_ptr<Button> m_takeButton;
    std::unique_ptr<CameraPreview> m_camera;
    std::shared_ptr<Timer> m_timer;
    Completion m_completion;
};

} // namespace platform
