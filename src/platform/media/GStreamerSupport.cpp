#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <cstdio>

namespace platform {

bool initializeGStreamer() {
    static bool ready = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return true;
        std::fprintf(stderr, "audio: %s\n", error ? error->message : "cannot initialize");
        if (error)
            g_error_free(error);
        return false;
    }();
    return ready;
}

} // namespace platform
