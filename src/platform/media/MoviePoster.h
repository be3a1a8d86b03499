#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace platform {

// The frame of a movie file at the time, as an image whose size in points is the frame's size in pixels; none
// for a file that is no readable movie or has no picture there. Decoding goes through GStreamer.
std::optional<Image> posterFrameOfMovie(const std::string& path, double seconds);

} // namespace platform
