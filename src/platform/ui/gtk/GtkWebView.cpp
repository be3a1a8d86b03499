/*
 * Drives a WebKit page widget through a table of C calls and turns its signals and asynchronous
 * answers into reports of how a load ended. A finished load first starts a read of the page's
 * text, and the report goes out when that answer arrives; a failure is reported straight from its
 * signal. Pictures work differently: the caller is held while the main context runs nested, so
 * other events are handled meanwhile. Answers can outlive the request that asked for them, so
 * their state travels with them on the heap.
 */
#include "platform/ui/gtk/GtkWebView.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/gtk/WebKitCalls.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr gint64 SnapshotTimeoutMicroseconds = 5000000;

// `view` may dangle by the time the answer comes, so `alive` has to be tested before it is
// followed; `calls` is held apart so that the answer can be finished without the view.
struct TextRequest {
    const PlexmoraWebKitCalls* calls;
    GtkWebView* view;
    std::weak_ptr<int> alive;
    uint64_t load;
};

// Runs the main context until `done` holds or the deadline (monotonic time) passes; whether it holds.
template <typename Done> bool runUntil(Done done, gint64 deadline) {
    // A tick, so that waiting for events never outlasts the deadline by much.
    const guint tick = g_timeout_add(
        20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // The iteration blocks until some source is ready; the tick above wakes it about every 20 ms,
    // so both conditions are looked at again even when nothing else happens.
    while (!done() && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

} // namespace

GtkWebView::GtkWebView(const PlexmoraWebKitCalls& calls)
    : m_calls(calls), m_view(calls.newView()), m_hosted(m_view), m_cancellable(g_cancellable_new()) {
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&GtkWebView::loadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(&GtkWebView::loadFailed), this);
}

GtkWebView::~GtkWebView() {
    // Cancelling makes a pending text read answer early, but it still answers: `textRead` then
    // frees its request and finds `m_alive` expired.
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    // Disconnected before the load is stopped, since stopping can emit signals that would reach a
    // half-destroyed object.
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_calls.stopLoading(m_view);
}

void GtkWebView::loadURL(const std::string& url) {
    ++m_load;
    m_failed = false;
    m_calls.loadURI(m_view, url.c_str());
}

void GtkWebView::stopLoading() {
    // The new number also drops the text of a load that had finished but whose read is still under
    // way.
    ++m_load;
    m_calls.stopLoading(m_view);
}

void GtkWebView::finish(bool loaded, const std::string& text) {
    if (m_loadHandler)
        m_loadHandler(loaded, text);
}

void GtkWebView::loadChanged(GtkWidget* view, int event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // WebKit sends the finished event after a failure too; `m_failed` keeps that from being
    // reported as a success as well.
    if (event != self->m_calls.loadFinishedEvent || self->m_failed)
        return;
    self->m_calls.readPageText(view, self->m_cancellable, &GtkWebView::textRead,
                               new TextRequest{&self->m_calls, self, self->m_alive, self->m_load});
}

gboolean GtkWebView::loadFailed(GtkWidget*, int, char*, GError* error, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // A load stopped or replaced by the next one is no failure to report.
    if (self->m_calls.isCancellation(error))
        return FALSE;
    // Set before the report, and cleared only by the next `loadURL`.
    self->m_failed = true;
    self->finish(false, {});
    return FALSE;
}

void GtkWebView::textRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TextRequest> request(static_cast<TextRequest*>(data));
    // Finished and freed even when nobody wants the text any more, as the answer owns its result
    // either way.
    char* chars = request->calls->readPageTextFinish(GTK_WIDGET(source), result);
    const std::string text = chars ? chars : "";
    g_free(chars);
    // The order matters: `view` is read only once `alive` has proved it exists. A request made
    // under number 3 is dropped if `m_load` is 4 by now. A read that failed still counts as
    // loaded, with empty text.
    if (!request->alive.expired() && request->load == request->view->m_load)
        request->view->finish(true, text);
}

namespace {

// Shared by the waiting caller and the callback, so whichever ends last frees it.
struct Snapshot {
    const PlexmoraWebKitCalls* calls;
    bool done = false;
    bool abandoned = false;
    GdkTexture* texture = nullptr;
};

void snapshotTaken(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Snapshot>> held(static_cast<std::shared_ptr<Snapshot>*>(data));
    Snapshot& snapshot = **held;
    snapshot.texture = snapshot.calls->takeSnapshotFinish(GTK_WIDGET(source), result);
    snapshot.done = true;
    // The caller gave up waiting, so a picture that comes late has no other owner to release it.
    if (snapshot.abandoned && snapshot.texture)
        g_clear_object(&snapshot.texture);
}

} // namespace

GdkTexture* GtkWebView::takeSnapshot(gint64 deadline) {
    auto state = std::make_shared<Snapshot>();
    state->calls = &m_calls;
    GCancellable* cancellable = g_cancellable_new();
    m_calls.takeSnapshot(m_view, cancellable, &snapshotTaken, new std::shared_ptr<Snapshot>(state));
    if (!runUntil([&] { return state->done; }, deadline)) {
        state->abandoned = true;
        g_cancellable_cancel(cancellable);
    }
    g_object_unref(cancellable);
    return std::exchange(state->texture, nullptr);
}

std::shared_ptr<BitmapImageRep> GtkWebView::snapshot() {
    // One deadline of five seconds covers the wait for the load, each picture and the pauses
    // between them. If the load uses it all up, the picture asked for next is given up at once and
    // the result is null.
    const gint64 deadline = g_get_monotonic_time() + SnapshotTimeoutMicroseconds;
    // A page still loading shows nothing yet, and a view just shown or resized may not yet have told the web
    // process its size: the picture would be blank, or of the size the page had before.
    runUntil([&] { return !m_calls.isLoading(m_view); }, deadline);
    const bool shown = gtk_widget_get_mapped(m_view);
    const int scale = gtk_widget_get_scale_factor(m_view);
    // Textures are measured in device pixels and widgets in logical ones: a view 400 wide at scale
    // 2 needs a texture 800 wide.
    auto sizeDiffers = [&](GdkTexture* texture) {
        return gdk_texture_get_width(texture) != gtk_widget_get_width(m_view) * scale ||
               gdk_texture_get_height(texture) != gtk_widget_get_height(m_view) * scale;
    };
    GdkTexture* texture = takeSnapshot(deadline);
    while (texture && shown && sizeDiffers(texture) && g_get_monotonic_time() < deadline) {
        g_object_unref(texture);
        // A condition that never holds makes this a pause of 50 ms in which events still run,
        // giving the web process time to learn the new size.
        runUntil([] { return false; }, std::min(deadline, g_get_monotonic_time() + 50000));
        texture = takeSnapshot(deadline);
    }
    if (!texture)
        return nullptr;
    // Another size still at the deadline: the part the view shows, from the top left.
    const int fullWidth = gdk_texture_get_width(texture), fullHeight = gdk_texture_get_height(texture);
    // With a texture 800 wide and a view of 390 at scale 2, 780 pixels are kept: each row copies
    // 3120 of its 3200 bytes. A view that is not shown has no size to cut to.
    const int width = shown ? std::min(fullWidth, gtk_widget_get_width(m_view) * scale) : fullWidth;
    const int height = shown ? std::min(fullHeight, gtk_widget_get_height(m_view) * scale) : fullHeight;
    auto rep = BitmapImageRep::make(width, height);
    // GDK's default memory layout is cairo's: premultiplied, native-endian ARGB words.
    const size_t fullRow = size_t(fullWidth) * 4;
    std::vector<unsigned char> pixels(fullRow * size_t(fullHeight));
    gdk_texture_download(texture, pixels.data(), fullRow);
    g_object_unref(texture);
    for (int y = 0; y < height; ++y)
        std::memcpy(rep->bitmapData() + size_t(y) * size_t(rep->bytesPerRow()), pixels.data() + size_t(y) * fullRow,
                    size_t(width) * 4);
    rep->didChangeBitmapData();
    return rep;
}

} // namespace platform
