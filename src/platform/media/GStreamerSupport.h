#pragma once

// Initializes GStreamer once for the process; false (with a message on standard error) when it cannot be.
namespace platform {
bool initializeGStreamer();
}
