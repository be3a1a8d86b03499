#include "platform/media/CameraCapture.h"

#include "platform/foundation/Data.h"
#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

namespace platform {

namespace {

constexpr const char* TestVariable = "PLEXMORA_TEST_VIDEO_SOURCE";

// The test source, else a source made for the first camera the desktop reports; null when there is none.
GstElement* makeSource() {
    const std::string test = testSourceElement(TestVariable, "Video");
    if (!test.empty())
        return gst_element_factory_make(test.c_str(), nullptr);
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstElement* source = nullptr;
    for (GList* device = devices; device && !source; device = device->next)
        source = gst_device_create_element(GST_DEVICE(device->data), nullptr);
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return source;
}

// The text of the first error on the pipeline's bus, or empty.
std::string busError(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error && error->message ? error->message : "";
    if (error)
        g_error_free(error);
    gst_message_unref(message);
    return text;
}

} // namespace

bool CameraCapture::isAvailable() {
    if (!initializeGStreamer())
        return false;
    return !testSourceElement(TestVariable, "Video").empty() || hasMediaDevice("Video/Source");
}

std::optional<Image> CameraCapture::takePicture(std::string* message) {
    auto fail = [message](std::string text) -> std::optional<Image> {
        if (message)
            *message = std::move(text);
        return std::nullopt;
    };
    if (!initializeGStreamer())
        return fail("The media framework cannot be started.");
    GstElement* source = makeSource();
    if (!source)
        return fail("No camera was found.");
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* encoder = gst_element_factory_make("pngenc", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    gst_bin_add(GST_BIN(pipeline), source);
    for (GstElement* element : {convert, encoder, sink})
        if (element)
            gst_bin_add(GST_BIN(pipeline), element);
    std::optional<Image> picture;
    std::string failure;
    if (!convert || !encoder || !sink || !gst_element_link_many(source, convert, encoder, sink, nullptr)) {
        failure = "The camera's picture cannot be encoded (videoconvert, pngenc and appsink are needed).";
    } else if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const std::string reason = busError(pipeline);
        failure = "The camera cannot be opened" + (reason.empty() ? std::string(".") : ": " + reason);
    } else {
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "try-pull-sample", GstClockTime(5 * GST_SECOND), &sample);
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            picture = Image::withData(Data(map.data, map.size));
            gst_buffer_unmap(buffer, &map);
        }
        if (sample)
            gst_sample_unref(sample);
        if (!picture) {
            const std::string reason = busError(pipeline);
            failure = "The camera gave no picture" + (reason.empty() ? std::string(".") : ": " + reason);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!picture)
        return fail(failure);
    return picture;
}

} // namespace platform
