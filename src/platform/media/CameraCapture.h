#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Pictures from a camera: a video source the desktop reports (a video4linux device), or, as a test hook, the
// source element that tests name in PLEXMORA_TEST_VIDEO_SOURCE in place of every camera: an installed video source
// element, optionally followed by settings of its own properties ("videotestsrc pattern=ball").
class CameraCapture {
public:
    // Whether a camera (or the test source) is there.
    static bool isAvailable();
    // The names of the cameras present, in the order open() takes them; the test source alone where tests name one.
    static std::vector<std::string> cameraNames();
    // One picture of the first camera, or nothing with the reason in the message ("No camera was found.").
    static std::optional<Image> takePicture(std::string* message = nullptr);
};

// A camera running for a live picture. Frames are kept one at a time (older ones are dropped) and read on the
// thread that asks for them.
class CameraPreview {
public:
    // Starts the camera at that index of CameraCapture::cameraNames(); null with the reason in the message.
    static std::unique_ptr<CameraPreview> open(size_t index, std::string* message = nullptr);
    ~CameraPreview();
    CameraPreview(const CameraPreview&) = delete;
    CameraPreview& operator=(const CameraPreview&) = delete;

    // The frame that arrived since the last call, waiting up to `timeout` seconds for one; nothing otherwise.
    std::optional<Image> nextFrame(double timeout = 0);
    // The reason the camera stopped, or empty while it runs.
    std::string failure() const;

private:
    struct Pipeline;
    explicit CameraPreview(std::unique_ptr<Pipeline> pipeline);
    std::unique_ptr<Pipeline> m_pipeline;
};

} // namespace platform
