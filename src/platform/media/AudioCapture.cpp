/*
 * Records audio into a WAV or AAC/MP4 file with two GStreamer pipelines: an input that lives from
 * start() to stop(), and a writer that stays open until the object is destroyed. create() picks
 * the input and encoder and checks that both can be built. start() waits for the first buffer, and
 * the writer and its file are made then. From there GStreamer's streaming thread copies each
 * buffer across with a timestamp counted from the frames already written, so several start/stop
 * rounds join into one file. Destruction ends the stream and completes the file.
 */
#include "platform/media/AudioCapture.h"

#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr int sampleRate = 44100;

// Guards the two process-wide settings below. The input description is copied when a capture is
// created, the timeout is read at each start.
std::mutex settingsMutex;
std::string inputDescription;
double startTimeout = 5;

// Both pipelines use these caps, so what the input's appsink delivers can be pushed into the
// writer unchanged. push() relies on the 16-bit format when it turns bytes into frames.
std::string rawCaps(int channels) {
    return "audio/x-raw,format=S16LE,rate=" + std::to_string(sampleRate) + ",channels=" + std::to_string(channels) +
           ",layout=interleaved";
}

// Parses a description; the error text, or empty.
GstElement* parse(const std::string& description, std::string& message) {
    GError* error = nullptr;
    GstElement* element = gst_parse_launch(description.c_str(), &error);
    if (error) {
        // gst_parse_launch can return a partly built element together with an error; that counts
        // as a failure here, so the element is dropped.
        message = error->message;
        g_error_free(error);
        if (element)
            gst_object_unref(element);
        return nullptr;
    }
    return element;
}

// An element must be in the NULL state before its last reference goes. The state change also waits
// for the streaming threads to end, so no callback runs afterwards. Clearing the caller's pointer
// makes a second call harmless.
void release(GstElement*& pipeline) {
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

// The text of an error message on a bus, or empty.
std::string popError(GstElement* pipeline, GstClockTime timeout) {
    GstBus* bus = gst_element_get_bus(pipeline);
    // A timeout of 0 returns at once. Messages of other types that are found on the way are
    // discarded.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, timeout, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    // The fallback text keeps the result non-empty for every error, as callers take an empty
    // string to mean that nothing failed.
    std::string text = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    gst_message_unref(message);
    return text;
}

// The test source of the environment (live, so that it runs at the pace of a microphone), else the desktop's
// default input when it has a device; empty when there is none.
std::string defaultInput() {
    const std::string test = testSourceElement("PLEXMORA_TEST_AUDIO_SOURCE", "Audio");
    if (!test.empty()) {
        // The factory name is the text up to the first space: "audiotestsrc wave=sine" probes
        // "audiotestsrc". Without a space the whole text is taken.
        GstElement* probe = gst_element_factory_make(test.substr(0, test.find(' ')).c_str(), nullptr);
        // The property is looked up first because a pipeline text that sets an unknown property
        // fails to parse.
        const bool live = probe && g_object_class_find_property(G_OBJECT_GET_CLASS(probe), "is-live");
        if (probe)
            gst_object_unref(gst_object_ref_sink(probe));
        return live ? test + " is-live=true" : test;
    }
    return hasMediaDevice("Audio/Source") ? "autoaudiosrc" : std::string();
}

} // namespace

// The state shared between the caller's thread and the streaming thread that runs onSample(). The
// mutex covers the pending buffers, the frame count, soundArrived and the hand-over to the writer.
struct AudioCapture::Pipeline {
    std::string path;
    std::string input;
    // Everything between audioconvert and the file sink, so for AAC it includes the muxer as well.
    std::string encoder;
    int channels = 2;
    // The input runs from start() to stop(); the writer from the first sound to destruction.
    GstElement* inputPipeline = nullptr;
    GstElement* writer = nullptr;
    GstElement* writerSource = nullptr;
    // Atomic because closeInput() and isCapturing() touch it without the mutex.
    std::atomic<bool> capturing{false};
    std::string lastError;

    std::mutex mutex;
    std::condition_variable firstSound;
    bool soundArrived = false;
    // Buffers that came before the writer was made.
    std::vector<GstBuffer*> pending;
    // Frames that reached the file; their count gives the timestamps, so stopped time leaves no gap.
    uint64_t frames = 0;

    ~Pipeline() {
        // The input goes first, so that no buffer can be pushed after the writer's end of stream.
        closeInput();
        finishWriter();
    }

    // Must be called without the mutex: release() waits for the streaming thread, which may itself
    // be waiting for the mutex in onSample(). Dropping the flag first makes samples still on their
    // way be ignored. Buffers left pending belong to a start that failed before the writer
    // existed.
    void closeInput() {
        capturing = false;
        release(inputPipeline);
        std::lock_guard lock(mutex);
        for (GstBuffer* buffer : pending)
            gst_buffer_unref(buffer);
        pending.clear();
    }

    // End of stream makes the muxer write its closing data, so the bus is watched until that has
    // reached the sink or an error comes, for at most 10 seconds. Stopping the pipeline earlier
    // would cut the file short.
    void finishWriter() {
        if (!writer)
            return;
        GstFlowReturn result = GST_FLOW_OK;
        g_signal_emit_by_name(writerSource, "end-of-stream", &result);
        GstBus* bus = gst_element_get_bus(writer);
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            std::fprintf(stderr, "audio: the file %s may be incomplete: %s\n", path.c_str(),
                         error && error->message ? error->message : "unknown error");
            if (error)
                g_error_free(error);
        }
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        gst_object_unref(writerSource);
        writerSource = nullptr;
        release(writer);
    }

    // Called with the mutex held.
    void push(GstBuffer* input) {
        // The copy gets its own timestamps and flags, since the incoming buffer may be shared.
        GstBuffer* buffer = gst_buffer_copy(input);
        // A frame is 2 bytes per channel: 4096 bytes of stereo are 1024 frames. If they are the
        // first, the next buffer starts at 1024 / 44100 s, about 23.2 ms.
        uint64_t count = gst_buffer_get_size(buffer) / (2 * channels);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(frames, GST_SECOND, sampleRate);
        GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(count, GST_SECOND, sampleRate);
        GST_BUFFER_OFFSET(buffer) = frames;
        GST_BUFFER_OFFSET_END(buffer) = frames + count;
        // The first buffer after a restart may be marked as a discontinuity, but in the file it
        // follows the previous one directly.
        GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
        frames += count;
        GstFlowReturn result = GST_FLOW_OK;
        g_signal_emit_by_name(writerSource, "push-buffer", buffer, &result);
        // The push-buffer signal, unlike the gst_app_src_push_buffer function, does not take over
        // the caller's reference.
        gst_buffer_unref(buffer);
    }

    // Runs on the input's streaming thread for each new sample. Before the writer exists the
    // buffer is kept with a reference of its own, as the sample is released below; later it goes
    // straight to the writer. Any non-empty buffer counts as sound, even a silent one.
    static GstFlowReturn onSample(GstElement* sink, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        if (!sample)
            return GST_FLOW_EOS;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        {
            std::lock_guard lock(self->mutex);
            if (buffer && self->capturing && gst_buffer_get_size(buffer) > 0) {
                if (self->writer)
                    self->push(buffer);
                else
                    self->pending.push_back(gst_buffer_ref(buffer));
                self->soundArrived = true;
            }
        }
        self->firstSound.notify_all();
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    // Called with the mutex held, once sound has arrived, so an input that fails leaves no new
    // file behind. On failure the writer is null again and a later start can retry.
    bool openWriter() {
        std::string message;
        // With async=false the sink does not hold up the state change until data arrives.
        // format=time matches the timestamps that push() sets.
        writer = parse("appsrc name=source format=time ! audioconvert ! " + encoder + " ! filesink name=file async=false", message);
        if (!writer) {
            lastError = "cannot build the recording pipeline: " + message;
            return false;
        }
        writerSource = gst_bin_get_by_name(GST_BIN(writer), "source");
        GstCaps* caps = gst_caps_from_string(rawCaps(channels).c_str());
        g_object_set(writerSource, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // The path goes in as a property, never through the pipeline text.
        GstElement* file = gst_bin_get_by_name(GST_BIN(writer), "file");
        g_object_set(file, "location", path.c_str(), nullptr);
        gst_object_unref(file);
        if (gst_element_set_state(writer, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            std::string reason = popError(writer, 0);
            lastError = "cannot write the file " + path + (reason.empty() ? "" : ": " + reason);
            gst_object_unref(writerSource);
            writerSource = nullptr;
            release(writer);
            return false;
        }
        return true;
    }

    // Starts the input and blocks until the first buffer, a device error or the timeout. Each
    // failure path sets lastError and closes the input, so start() can be called again.
    bool openInput() {
        std::string message;
        inputPipeline = parse(input + " ! audioconvert ! audioresample ! " + rawCaps(channels) +
                                  " ! appsink name=sink emit-signals=true sync=false",
                              message);
        if (!inputPipeline) {
            lastError = "cannot open the audio input: " + message;
            return false;
        }
        GstElement* sink = gst_bin_get_by_name(GST_BIN(inputPipeline), "sink");
        g_signal_connect(sink, "new-sample", G_CALLBACK(&Pipeline::onSample), this);
        gst_object_unref(sink);
        {
            std::lock_guard lock(mutex);
            soundArrived = false;
        }
        // Set before the pipeline plays, because a sample may arrive before the state change
        // returns and would otherwise be dropped.
        capturing = true;
        if (gst_element_set_state(inputPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            std::string reason = popError(inputPipeline, 0);
            lastError = "cannot open the audio input" + (reason.empty() ? "" : ": " + reason);
            closeInput();
            return false;
        }
        // Wait for the first sound, watching the bus for a failure of the device meanwhile.
        double timeout;
        {
            std::lock_guard lock(settingsMutex);
            timeout = startTimeout;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (true) {
            std::string reason = popError(inputPipeline, 0);
            if (!reason.empty()) {
                lastError = "the audio input failed: " + reason;
                closeInput();
                return false;
            }
            std::unique_lock lock(mutex);
            // Waits in slices of 20 ms so that the bus is checked between them. The predicate also
            // catches a buffer that came before the wait began.
            if (firstSound.wait_for(lock, std::chrono::milliseconds(20), [this] { return soundArrived; }))
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                // closeInput() takes this mutex itself, so it must be free by then.
                lock.unlock();
                lastError = "no sound came from the audio input";
                closeInput();
                return false;
            }
        }
        {
            std::lock_guard lock(mutex);
            // The mutex stays held while the pending buffers are written, so the streaming thread
            // cannot push a newer one ahead of them. After a restart the writer already exists and
            // nothing is pending.
            if (writer || openWriter()) {
                for (GstBuffer* buffer : pending) {
                    push(buffer);
                    gst_buffer_unref(buffer);
                }
                pending.clear();
                return true;
            }
        }
        closeInput();
        return false;
    }
};

void AudioCapture::setInputDescription(std::string description) {
    std::lock_guard lock(settingsMutex);
    inputDescription = std::move(description);
}

void AudioCapture::setStartTimeout(double seconds) {
    std::lock_guard lock(settingsMutex);
    // Zero or a negative value brings back the default of 5 seconds.
    startTimeout = seconds > 0 ? seconds : 5;
}

int AudioCapture::aacBitRate(int quality, int channels) {
    // Per channel: 24, 32, 48, 64 and 96 kbit/s from the lowest quality up (64 is the usual "high" of stereo
    // 128 kbit/s); a quality between two steps takes the lower.
    static const std::pair<int, int> steps[] = {
        {QualityMax, 96000}, {QualityHigh, 64000}, {QualityMedium, 48000}, {QualityLow, 32000}, {QualityMin, 24000}};
    // The steps run from the highest down, so the first one reached wins: QualityHigh gives 64000
    // for mono and 128000 for stereo. A quality below QualityMin falls through to the lowest rate.
    for (const auto& [least, rate] : steps)
        if (quality >= least)
            return rate * (channels == 1 ? 1 : 2);
    return 24000 * (channels == 1 ? 1 : 2);
}

// The first installed encoder in the order of the list, or empty when there is none or GStreamer
// cannot be initialized.
std::string AudioCapture::aacEncoderName() {
    if (!initializeGStreamer())
        return {};
    for (const char* name : {"fdkaacenc", "avenc_aac", "voaacenc"})
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_object_unref(factory);
            return name;
        }
    return {};
}

// Returns null on failure, with the status -1 when GStreamer cannot start, -3 without an input
// device and -2 when an encoder is missing or a pipeline cannot be built. Any channel count other
// than 1 becomes stereo.
std::unique_ptr<AudioCapture> AudioCapture::create(const std::string& path, FileFormat format, int* status,
                                                   int channels, int quality) {
    auto fail = [&](int code) {
        if (status)
            *status = code;
        return nullptr;
    };
    if (!initializeGStreamer())
        return fail(-1);
    auto owned = std::make_unique<Pipeline>();
    owned->path = path;
    owned->channels = channels == 1 ? 1 : 2;
    {
        std::lock_guard lock(settingsMutex);
        owned->input = inputDescription;
    }
    if (owned->input.empty()) {
        owned->input = defaultInput();
        if (owned->input.empty()) {
            std::fprintf(stderr, "audio: no audio input device was found\n");
            return fail(-3);
        }
    }
    // Every format other than Wave is recorded as AAC in an MP4 container.
    if (format == FileFormat::Wave) {
        owned->encoder = "wavenc";
    } else {
        const std::string encoder = aacEncoderName();
        if (encoder.empty()) {
            std::fprintf(stderr, "audio: no AAC encoder is installed (fdkaacenc, avenc_aac or voaacenc)\n");
            return fail(-2);
        }
        owned->encoder = encoder + " bitrate=" + std::to_string(aacBitRate(quality, owned->channels)) + " ! mp4mux";
    }
    // Both halves must be buildable now; neither opens a device or a file yet.
    for (const std::string& description :
         {owned->input + " ! audioconvert ! appsink", "appsrc ! " + owned->encoder + " ! fakesink"}) {
        std::string message;
        GstElement* check = parse(description, message);
        if (!check) {
            std::fprintf(stderr, "audio: cannot build the recording pipeline: %s\n", message.c_str());
            return fail(-2);
        }
        gst_object_unref(check);
    }
    if (status)
        *status = 0;
    return std::unique_ptr<AudioCapture>(new AudioCapture(std::move(owned)));
}

AudioCapture::AudioCapture(std::unique_ptr<Pipeline> pipeline) : m_pipeline(std::move(pipeline)) {}

// Destroys the Pipeline, which completes the file and can therefore block for a while.
AudioCapture::~AudioCapture() = default;

// Returns 0 at once when the input is already open, and -5 when it cannot be opened.
int AudioCapture::start() {
    if (m_pipeline->inputPipeline)
        return 0;
    m_pipeline->lastError.clear();
    if (m_pipeline->openInput())
        return 0;
    std::fprintf(stderr, "audio: %s\n", m_pipeline->lastError.c_str());
    return -5;
}

// Closes the input alone. The writer stays open, so the next start() continues the same file.
int AudioCapture::stop() {
    m_pipeline->closeInput();
    return 0;
}

bool AudioCapture::isCapturing() const {
    return m_pipeline->capturing;
}

std::string AudioCapture::lastErrorMessage() const {
    return m_pipeline->lastError;
}

} // namespace platform
