/*
 * Gets a still frame out of a movie by letting playbin open it without playing it. The pipeline is
 * paused, which decodes up to the first frame, then moved to the wanted time if that is later than
 * the start. The frame the video sink holds is converted to 32-bit pixels and copied into a
 * bitmap. Each step blocks the calling thread until it is done or its waiting time is over.
 */
#include "platform/media/MoviePoster.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/media/GStreamerSupport.h"

#include <gst/gst.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

// How long opening and seeking may take before the file counts as unreadable.
constexpr GstClockTime Patience = 10 * GST_SECOND;

// Lets a unique_ptr own the pipeline, so that each early return stops it before releasing it; an
// element must be in the NULL state when its last reference goes.
struct PipelineDeleter {
    void operator()(GstElement* pipeline) const {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// Waits until a state change or a seek has finished. Error and timeout both give false. The limit
// holds for each wait, so a call that opens and seeks can take up to 20 seconds.
bool settled(GstElement* pipeline) {
    return gst_element_get_state(pipeline, nullptr, nullptr, Patience) == GST_STATE_CHANGE_SUCCESS;
}

} // namespace

std::optional<Image> posterFrameOfMovie(const std::string& path, double seconds) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !initializeGStreamer())
        return std::nullopt;
    std::unique_ptr<GstElement, PipelineDeleter> playbin(gst_element_factory_make("playbin", nullptr));
    // fakesink discards what it gets, so no window opens and no sound plays while the movie is
    // decoded.
    GstElement* audio = gst_element_factory_make("fakesink", nullptr);
    GstElement* video = gst_element_factory_make("fakesink", nullptr);
    // The sinks belong to nobody until playbin takes them over, so whichever one was made is
    // released by hand here.
    if (!playbin || !audio || !video) {
        if (audio)
            gst_object_unref(audio);
        if (video)
            gst_object_unref(video);
        return std::nullopt;
    }
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (!uri)
        return std::nullopt;
    g_object_set(playbin.get(), "uri", uri, "audio-sink", audio, "video-sink", video, nullptr);
    g_free(uri);
    // The frame is turned as the movie asks to be shown.
    if (GstElement* flip = gst_element_factory_make("videoflip", nullptr)) {
        gst_util_set_object_arg(G_OBJECT(flip), "video-direction", "auto");
        g_object_set(playbin.get(), "video-filter", flip, nullptr);
    }
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    if (!settled(playbin.get()))
        return std::nullopt;
    // A still picture decodes as a video of no duration: it is no movie.
    gint64 duration = 0;
    // Asked after the pipeline has settled, since the length is known only once the file has been
    // opened.
    if (!gst_element_query_duration(playbin.get(), GST_FORMAT_TIME, &duration) || duration <= 0)
        return std::nullopt;
    if (seconds > 0) {
        // The flush drops the frame already decoded and makes the pipeline decode anew, hence the
        // second wait. ACCURATE asks for the exact time, not a nearby key frame. 2.5 seconds
        // become 2,500,000,000 nanoseconds.
        gst_element_seek_simple(playbin.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                gint64(seconds * double(GST_SECOND)));
        if (!settled(playbin.get()))
            return std::nullopt;
    }
    // Native-endian premultiplied ARGB words, as the bitmaps hold them (opaque frames need no premultiplying).
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                        G_BYTE_ORDER == G_LITTLE_ENDIAN ? "BGRA" : "ARGB", nullptr);
    GstSample* sample = nullptr;
    // playbin converts the frame it currently shows and hands over a sample that must be released
    // here; it is null when there is no picture, as with a pure sound file.
    g_signal_emit_by_name(playbin.get(), "convert-sample", caps, &sample);
    gst_caps_unref(caps);
    if (!sample)
        return std::nullopt;
    std::optional<Image> image;
    int width = 0, height = 0;
    GstStructure* format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (format && buffer && gst_structure_get_int(format, "width", &width) &&
        gst_structure_get_int(format, "height", &height) && width > 0 && height > 0 &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Rows of the converted frame are padded to four bytes, which 32-bit pixels always are.
        const size_t row = size_t(width) * 4;
        // A frame 1,920 pixels wide has rows of 7,680 bytes. The bitmap may use longer rows, so
        // each one is copied to its own offset.
        if (map.size >= row * size_t(height)) {
            auto bitmap = BitmapImageRep::make(width, height, {double(width), double(height)});
            for (int y = 0; y < height; ++y)
                std::memcpy(bitmap->bitmapData() + size_t(y) * size_t(bitmap->bytesPerRow()), map.data + size_t(y) * row,
                            row);
            bitmap->didChangeBitmapData();
            image = Image(Size{double(width), double(height)});
            image->addRepresentation(bitmap);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return image;
}

} // namespace platform
