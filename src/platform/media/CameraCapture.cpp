/*
 * Turns a desktop video source into images, either as one still or as a running preview.
 * CameraPreview::open() builds the chain source, videoconvert, capsfilter, appsink and sets it
 * playing; nextFrame() pulls a sample from the sink and copies its pixels into a bitmap. Stills
 * take the same path: takePicture() opens the first camera, waits for one frame and lets the
 * preview close again. Errors reach the caller through the pipeline's bus, which is read when
 * opening fails or when no sample came.
 */
#include "platform/media/CameraCapture.h"

#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <cstring>

namespace platform {

namespace {

constexpr const char* TestVariable = "PLEXMORA_TEST_VIDEO_SOURCE";

// The cameras the desktop reports, each as a reference the caller releases.
GList* cameraDevices() {
    // The monitor is never started, so this is a single look at the devices present now. The list
    // holds its own references, which is why the monitor can be released before the list is used.
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    gst_object_unref(monitor);
    return devices;
}

// The source of the camera at that index (the test source where tests name one); null when there is none.
GstElement* makeSource(size_t index) {
    // A test source stands in for the whole camera list, so index 0 is the one index that yields
    // an element then. Otherwise the index counts in the order of cameraDevices(), the order
    // cameraNames() lists too; a camera plugged in or removed between the two calls can shift it.
    const std::string test = testSourceElement(TestVariable, "Video");
    if (!test.empty()) {
        GstElement* source = index == 0 ? gst_parse_launch(test.c_str(), nullptr) : nullptr;
        // At a camera's pace, not as fast as the machine can draw.
        if (source && g_object_class_find_property(G_OBJECT_GET_CLASS(source), "is-live"))
            g_object_set(source, "is-live", TRUE, nullptr);
        return source;
    }
    GList* devices = cameraDevices();
    GList* device = g_list_nth(devices, guint(index));
    // g_list_nth gives null for an index past the end and for an empty list, which ends as "No
    // camera was found." in open().
    GstElement* source = device ? gst_device_create_element(GST_DEVICE(device->data), nullptr) : nullptr;
    g_list_free_full(devices, gst_object_unref);
    return source;
}

// The text of the first error on the pipeline's bus, or empty.
std::string busError(GstElement* pipeline) {
    // Pops without waiting, and takes the message off the bus: a second call does not see the same
    // error again.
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
    // An error without text still needs a nonempty result, because callers read an empty string as
    // "no error".
    return text.empty() ? "The camera stopped." : text;
}

// A frame in cairo's layout (native-endian ARGB words: the bytes BGRA on little-endian machines, which the caps
// below ask for) as an image; a camera's alpha is opaque, so the pixels count as premultiplied.
std::optional<Image> imageOfSample(GstSample* sample) {
    // Buffer and caps are borrowed from the sample, so the caller must keep the sample until this
    // returns.
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    int width = 0, height = 0;
    if (!buffer || !caps || !gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width) ||
        !gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height) || width <= 0 || height <= 0)
        return std::nullopt;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return std::nullopt;
    const size_t rowBytes = size_t(width) * 4;
    std::optional<Image> image;
    // A buffer shorter than the caps promise gives no image instead of a read past its end. For
    // 640 x 480 a row is 2,560 bytes and the buffer must hold at least 1,228,800.
    if (map.size >= rowBytes * size_t(height)) {
        // Copied row by row, since the bitmap's bytesPerRow() may be larger than the frame's own
        // row. The image then owns its pixels and outlives the sample.
        auto bitmap = BitmapImageRep::make(width, height);
        for (int row = 0; row < height; ++row)
            std::memcpy(bitmap->bitmapData() + size_t(row) * size_t(bitmap->bytesPerRow()),
                        map.data + size_t(row) * rowBytes, rowBytes);
        bitmap->didChangeBitmapData();
        image.emplace(Size{double(width), double(height)});
        image->addRepresentation(bitmap);
    }
    gst_buffer_unmap(buffer, &map);
    return image;
}

} // namespace

// Owns the GStreamer pipeline. It must be brought to the NULL state before the last reference
// goes, which also closes the device, so each early return in open() cleans up through this
// destructor.
struct CameraPreview::Pipeline {
    GstElement* pipeline = nullptr;
    // Borrowed: the pipeline owns the sink once it has been added, so it is not released
    // separately.
    GstElement* sink = nullptr;
    // Set by nextFrame() and not cleared again; once it holds text, nextFrame() gives nothing
    // without touching the pipeline.
    std::string failure;

    ~Pipeline() {
        if (!pipeline)
            return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

bool CameraCapture::isAvailable() {
    if (!initializeGStreamer())
        return false;
    return !testSourceElement(TestVariable, "Video").empty() || hasMediaDevice("Video/Source");
}

std::vector<std::string> CameraCapture::cameraNames() {
    if (!initializeGStreamer())
        return {};
    const std::string test = testSourceElement(TestVariable, "Video");
    // The element name without its settings: "videotestsrc pattern=ball" gives "videotestsrc".
    // Without a blank, find() returns npos and the whole text is kept.
    if (!test.empty())
        return {test.substr(0, test.find(' '))};
    std::vector<std::string> names;
    GList* devices = cameraDevices();
    for (GList* device = devices; device; device = device->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(device->data));
        // The number is the position in the list, so a nameless third device becomes "Camera 3".
        names.emplace_back(name && *name ? name : "Camera " + std::to_string(names.size() + 1));
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    return names;
}

std::optional<Image> CameraCapture::takePicture(std::string* message) {
    auto preview = CameraPreview::open(0, message);
    if (!preview)
        return std::nullopt;
    // A camera needs time to deliver its first frame, so this blocks for up to five seconds. If
    // the time runs out without an error on the bus, failure() is empty and the message ends in a
    // plain full stop.
    auto picture = preview->nextFrame(5);
    if (!picture && message) {
        const std::string reason = preview->failure();
        *message = "The camera gave no picture" + (reason.empty() ? std::string(".") : ": " + reason);
    }
    return picture;
}

std::unique_ptr<CameraPreview> CameraPreview::open(size_t index, std::string* message) {
    auto fail = [message](std::string text) -> std::unique_ptr<CameraPreview> {
        if (message)
            *message = std::move(text);
        return nullptr;
    };
    if (!initializeGStreamer())
        return fail("The media framework cannot be started.");
    GstElement* source = makeSource(index);
    if (!source)
        return fail("No camera was found.");
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->pipeline = gst_pipeline_new(nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    pipeline->sink = gst_element_factory_make("appsink", nullptr);
    // The bin takes over the elements added to it. The loop below adds whatever could be made
    // before the check for missing ones, so that a failure releases them together with the
    // pipeline.
    gst_bin_add(GST_BIN(pipeline->pipeline), source);
    for (GstElement* element : {convert, filter, pipeline->sink})
        if (element)
            gst_bin_add(GST_BIN(pipeline->pipeline), element);
    if (!convert || !filter || !pipeline->sink)
        return fail("The camera's picture cannot be shown (videoconvert and appsink are needed).");
    // appsink takes any format, so this filter is what makes videoconvert deliver the four-byte
    // layout imageOfSample() copies.
    GstCaps* caps =
        gst_caps_from_string(G_BYTE_ORDER == G_LITTLE_ENDIAN ? "video/x-raw,format=BGRA" : "video/x-raw,format=ARGB");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Only the newest frame counts: a slow reader drops frames instead of holding the camera back.
    g_object_set(pipeline->sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    if (!gst_element_link_many(source, convert, filter, pipeline->sink, nullptr))
        return fail("The camera's picture cannot be converted.");
    // Only an outright failure counts here, as the state change may still be under way; errors
    // that come later are found by nextFrame().
    if (gst_element_set_state(pipeline->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const std::string reason = busError(pipeline->pipeline);
        return fail("The camera cannot be opened" + (reason.empty() ? std::string(".") : ": " + reason));
    }
    return std::unique_ptr<CameraPreview>(new CameraPreview(std::move(pipeline)));
}

CameraPreview::CameraPreview(std::unique_ptr<Pipeline> pipeline) : m_pipeline(std::move(pipeline)) {}

// Defined here because the header only declares Pipeline, and unique_ptr needs the complete type
// to delete it.
CameraPreview::~CameraPreview() = default;

std::optional<Image> CameraPreview::nextFrame(double timeout) {
    if (!m_pipeline->failure.empty())
        return std::nullopt;
    GstSample* sample = nullptr;
    // The timeout is in nanoseconds: 5 becomes 5,000,000,000, and 0 returns at once with whatever
    // frame is waiting. The sample handed out belongs to this method, which releases it after the
    // copy.
    g_signal_emit_by_name(m_pipeline->sink, "try-pull-sample", GstClockTime(timeout * GST_SECOND), &sample);
    if (!sample) {
        // No sample may just mean no new frame yet. Then the bus holds no error, failure stays
        // empty and the caller may ask again.
        m_pipeline->failure = busError(m_pipeline->pipeline);
        return std::nullopt;
    }
    auto image = imageOfSample(sample);
    gst_sample_unref(sample);
    return image;
}

std::string CameraPreview::failure() const {
    return m_pipeline->failure;
}

} // namespace platform
