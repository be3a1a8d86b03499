#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace platform {

// One picture from a camera: the first video source the desktop reports (a video4linux device), or the
// source element that tests name in PLEXMORA_TEST_VIDEO_SOURCE ("videotestsrc") in place of it.
class CameraCapture {
public:
    // Whether a camera (or the test source) is there.
    static bool isAvailable();
    // The picture, or nothing with the reason in the message ("No camera was found.").
    static std::optional<Image> takePicture(std::string* message = nullptr);
};

} // namespace platform
