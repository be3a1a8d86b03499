/*
 * Plays a sound file through a playbin of its own that is kept ready between plays. Loading pauses
 * the pipeline on the first sound, so a Sound object exists only for a file that could be decoded.
 * From there play(), pause(), resume() and stop() switch between paused and playing, with
 * m_playing and m_paused recording where it stands. While a sound is active, watch() polls the bus
 * from the main run loop until the end or an error arrives, then rewinds and tells the finish
 * handler.
 */
#include "platform/media/Sound.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <filesystem>
#include <mutex>

namespace platform {

namespace {

// Guards outputDescription, which is read at loading: a change affects sounds loaded later, not
// those that exist.
std::mutex outputMutex;
std::string outputDescription;

} // namespace

// Owns the playbin and stops it before the release, as GStreamer requires; a null playbin, left
// when the element could not be made, is skipped.
struct Sound::Player {
    GstElement* playbin = nullptr;
    ~Player() {
        if (!playbin)
            return;
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
};

void Sound::setOutputDescription(std::string description) {
    std::lock_guard lock(outputMutex);
    outputDescription = std::move(description);
}

std::shared_ptr<Sound> Sound::withContentsOfFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !initializeGStreamer())
        return nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (!uri)
        return nullptr;
    auto player = std::make_unique<Player>();
    player->playbin = gst_element_factory_make("playbin", nullptr);
    if (!player->playbin) {
        g_free(uri);
        return nullptr;
    }
    g_object_set(player->playbin, "uri", uri, nullptr);
    g_free(uri);
    std::string output;
    {
        // Copied under the lock, so the lock is not held while the description is parsed.
        std::lock_guard lock(outputMutex);
        output = outputDescription;
    }
    if (!output.empty()) {
        GstElement* sink = gst_parse_bin_from_description(output.c_str(), TRUE, nullptr);
        // A description that does not parse leaves playbin's default output in place.
        if (sink)
            g_object_set(player->playbin, "audio-sink", sink, nullptr);
    }
    // Reading up to the first sound tells whether the file is sound at all.
    if (gst_element_set_state(player->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(player->playbin, nullptr, nullptr, 5 * GST_SECOND) != GST_STATE_CHANGE_SUCCESS)
        return nullptr;
    return std::shared_ptr<Sound>(new Sound(path, std::move(player)));
}

std::shared_ptr<Sound> Sound::soundNamed(const std::string& name) {
    std::string path = Bundle::main().pathForResource(name, "wav", "sounds");
    return path.empty() ? nullptr : withContentsOfFile(path);
}

Sound::Sound(std::string path, std::unique_ptr<Player> player) : m_path(std::move(path)), m_player(std::move(player)) {}

Sound::~Sound() {
    // The pending poll captures this, so it has to be cancelled before the object goes.
    RunLoop::main().cancelPreviousPerformRequests(this);
}

bool Sound::play() {
    // Always starts from the beginning, even when already playing or paused; resume() is the way
    // to continue.
    gst_element_seek_simple(m_player->playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0);
    if (gst_element_set_state(m_player->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    m_playing = true;
    m_paused = false;
    watch();
    return true;
}

bool Sound::pause() {
    if (!m_playing || m_paused)
        return false;
    if (gst_element_set_state(m_player->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    // m_playing stays true, so the poll goes on, currentTime() still reports the position and
    // resume() is allowed.
    m_paused = true;
    return true;
}

bool Sound::resume() {
    if (!m_playing || !m_paused)
        return false;
    if (gst_element_set_state(m_player->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    m_paused = false;
    return true;
}

void Sound::stop() {
    RunLoop::main().cancelPreviousPerformRequests(this);
    // Paused, not NULL: the file stays open and the rewound pipeline is ready for the next play().
    // The finish handler is not called from here.
    gst_element_set_state(m_player->playbin, GST_STATE_PAUSED);
    gst_element_seek_simple(m_player->playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0);
    m_playing = false;
    m_paused = false;
}

double Sound::currentTime() const {
    gint64 position = 0;
    if (!m_playing || !gst_element_query_position(m_player->playbin, GST_FORMAT_TIME, &position))
        return 0;
    // Positions are in nanoseconds: 1,500,000,000 gives 1.5 seconds.
    return double(position) / GST_SECOND;
}

double Sound::duration() const {
    gint64 length = 0;
    if (!gst_element_query_duration(m_player->playbin, GST_FORMAT_TIME, &length))
        return 0;
    return double(length) / GST_SECOND;
}

// The bus is read from the main run loop, so the end is told there.
void Sound::watch() {
    // Drops a poll still waiting from an earlier play(), so one chain of polls runs per sound.
    RunLoop::main().cancelPreviousPerformRequests(this);
    RunLoop::main().performAfterDelay(
        this,
        [this] {
            GstBus* bus = gst_element_get_bus(m_player->playbin);
            GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
            gst_object_unref(bus);
            // Nothing yet: look again in a tenth of a second. The end is therefore noticed up to
            // about that much late.
            if (!message) {
                watch();
                return;
            }
            gst_message_unref(message);
            // Stops before the handler runs, so that the handler finds the sound rewound and may
            // call play() again.
            stop();
            if (m_finished)
                m_finished(*this, true);
        },
        0.1);
}

} // namespace platform
