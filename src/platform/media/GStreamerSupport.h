#pragma once

#include <string>

namespace platform {

// Initializes GStreamer once for the process; false (with a message on standard error) when it cannot be.
bool initializeGStreamer();
// Starts initializeGStreamer() on a thread of its own, so that building GStreamer's plug-in registry (seconds with
// a new cache) happens while the application starts instead of blocking the first recording or photo.
void initializeGStreamerInBackground();

// Whether the desktop reports a device of the class ("Audio/Source", "Video/Source").
bool hasMediaDevice(const char* deviceClass);

// The source element that tests name in the environment variable in place of a device (a test hook): the
// variable's text when it names an installed source element whose class holds the media ("Audio", "Video"),
// optionally followed by "property=value" settings of properties that element has; empty otherwise.
std::string testSourceElement(const char* variable, const char* media);

} // namespace platform
