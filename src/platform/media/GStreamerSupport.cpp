#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

void initializeGStreamerInBackground() {
    std::thread([] { initializeGStreamer(); }).detach();
}

bool hasMediaDevice(const char* deviceClass) {
    if (!initializeGStreamer())
        return false;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

std::string testSourceElement(const char* variable, const char* media) {
    const char* name = std::getenv(variable);
    if (!name || !*name || !initializeGStreamer())
        return {};
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return {};
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool source = klass && std::strstr(klass, "Source") && std::strstr(klass, media);
    gst_object_unref(factory);
    return source ? name : std::string();
}

} // namespace platform
