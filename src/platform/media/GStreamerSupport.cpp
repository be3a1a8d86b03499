/*
 * Holds the GStreamer groundwork the media classes share: starting the library, asking for devices
 * and checking a source element named by the environment. The other functions go through
 * initializeGStreamer() before they touch the library, so callers need no order of their own.
 */
#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace platform {

bool initializeGStreamer() {
    // A static local is initialized once even when threads race: a caller that arrives during the
    // background start waits for it. A failure is remembered too and not tried again.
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
    const char* text = std::getenv(variable);
    if (!text || !*text || !initializeGStreamer())
        return {};
    std::istringstream words(text);
    std::string name, setting;
    words >> name;
    GstElementFactory* factory = gst_element_factory_find(name.c_str());
    if (!factory)
        return {};
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    bool valid = klass && std::strstr(klass, "Source") && std::strstr(klass, media);
    GstElement* probe = valid ? gst_element_factory_create(factory, nullptr) : nullptr;
    gst_object_unref(factory);
    if (!probe)
        return {};
    std::string description = name;
    // Words split at white space, so a value cannot contain blanks. "pattern=ball" passes if the
    // probe has a property "pattern"; "=ball" and "pattern=" do not. "!" is refused because it
    // would link a further element in a pipeline description.
    while (valid && words >> setting) {
        const auto equals = setting.find('=');
        valid = equals != std::string::npos && equals > 0 && equals + 1 < setting.size() &&
                setting.find_first_of("!\"'") == std::string::npos &&
                g_object_class_find_property(G_OBJECT_GET_CLASS(probe), setting.substr(0, equals).c_str());
        description += " " + setting;
    }
    // A new element carries a floating reference; sinking it first makes the unref a regular
    // release.
    gst_object_unref(gst_object_ref_sink(probe));
    return valid ? description : std::string();
}

} // namespace platform
