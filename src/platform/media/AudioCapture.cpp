#include "platform/media/AudioCapture.h"

#include <gst/gst.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int bytesPerFrame = 2 * channels;

std::mutex inputMutex;
std::string inputDescription;

bool initialize() {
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

} // namespace

struct AudioCapture::Pipeline {
    GstElement* pipeline = nullptr;
    std::atomic<bool> capturing{false};
    // Frames that reached the file; their count gives the timestamps, so stopped time leaves no gap.
    uint64_t frames = 0;

    ~Pipeline() {
        if (!pipeline)
            return;
        capturing = false;
        gst_element_send_event(pipeline, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // Drops input while stopped and stamps what passes as one continuous stream.
    static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        if (!self->capturing)
            return GST_PAD_PROBE_DROP;
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        uint64_t count = gst_buffer_get_size(buffer) / bytesPerFrame;
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(self->frames, GST_SECOND, sampleRate);
        GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(count, GST_SECOND, sampleRate);
        GST_BUFFER_OFFSET(buffer) = self->frames;
        GST_BUFFER_OFFSET_END(buffer) = self->frames + count;
        GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
        self->frames += count;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
};

void AudioCapture::setInputDescription(std::string description) {
    std::lock_guard lock(inputMutex);
    inputDescription = std::move(description);
}

std::unique_ptr<AudioCapture> AudioCapture::create(const std::string& path, FileFormat format, int* status) {
    auto fail = [&](int code) {
        if (status)
            *status = code;
        return nullptr;
    };
    if (!initialize())
        return fail(-1);
    std::string input;
    {
        std::lock_guard lock(inputMutex);
        input = inputDescription.empty() ? "autoaudiosrc" : inputDescription;
    }
    std::string encoder = format == FileFormat::Wave ? "wavenc" : "voaacenc ! mp4mux";
    std::string description =
        input + " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" + std::to_string(sampleRate) +
        ",channels=" + std::to_string(channels) + ",layout=interleaved ! identity name=gate ! " + encoder +
        " ! filesink name=file async=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        std::fprintf(stderr, "audio: cannot build the recording pipeline: %s\n", error->message);
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return fail(-2);
    }
    auto owned = std::make_unique<Pipeline>();
    owned->pipeline = pipeline;
    // The path goes in as a property, never through the pipeline text.
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(file, "location", path.c_str(), nullptr);
    gst_object_unref(file);
    GstElement* gate = gst_bin_get_by_name(GST_BIN(pipeline), "gate");
    GstPad* pad = gst_element_get_static_pad(gate, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Pipeline::onBuffer, owned.get(), nullptr);
    gst_object_unref(pad);
    gst_object_unref(gate);

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::fprintf(stderr, "audio: cannot open the input or the file %s\n", path.c_str());
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        owned->pipeline = nullptr;
        return fail(-3);
    }
    // A failure while opening shows on the bus within the state change (a missing device, an unwritable
    // file), so wait for it to settle.
    GstState state;
    if (gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_FAILURE) {
        std::fprintf(stderr, "audio: cannot start the input for %s\n", path.c_str());
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        owned->pipeline = nullptr;
        return fail(-4);
    }
    if (status)
        *status = 0;
    return std::unique_ptr<AudioCapture>(new AudioCapture(std::move(owned)));
}

AudioCapture::AudioCapture(std::unique_ptr<Pipeline> pipeline) : m_pipeline(std::move(pipeline)) {}

AudioCapture::~AudioCapture() = default;

int AudioCapture::start() {
    m_pipeline->capturing = true;
    return 0;
}

int AudioCapture::stop() {
    m_pipeline->capturing = false;
    return 0;
}

bool AudioCapture::isCapturing() const {
    return m_pipeline->capturing;
}

} // namespace platform
