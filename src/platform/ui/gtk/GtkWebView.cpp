#include "platform/ui/gtk/GtkWebView.h"

#include "platform/graphics/BitmapImageRep.h"

#include <webkit/webkit.h>

#include <string>

namespace platform {

namespace {

constexpr const char* PageTextScript = "document.body ? document.body.innerText : ''";
constexpr guint SnapshotTimeoutMilliseconds = 5000;

struct TextRequest {
    GtkWebView* view;
    std::weak_ptr<int> alive;
    uint64_t load;
};

} // namespace

GtkWebView::GtkWebView()
    : m_view(WEBKIT_WEB_VIEW(webkit_web_view_new())), m_hosted(GTK_WIDGET(m_view)), m_cancellable(g_cancellable_new()) {
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&GtkWebView::loadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(&GtkWebView::loadFailed), this);
}

GtkWebView::~GtkWebView() {
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    g_signal_handlers_disconnect_by_data(m_view, this);
    webkit_web_view_stop_loading(m_view);
}

void GtkWebView::loadURL(const std::string& url) {
    ++m_load;
    m_failed = false;
    webkit_web_view_load_uri(m_view, url.c_str());
}

void GtkWebView::stopLoading() {
    ++m_load;
    webkit_web_view_stop_loading(m_view);
}

void GtkWebView::finish(bool loaded, const std::string& text) {
    if (m_loadHandler)
        m_loadHandler(loaded, text);
}

void GtkWebView::loadChanged(WebKitWebView* view, int event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (event != WEBKIT_LOAD_FINISHED || self->m_failed)
        return;
    webkit_web_view_evaluate_javascript(view, PageTextScript, -1, nullptr, nullptr, self->m_cancellable,
                                        &GtkWebView::textRead, new TextRequest{self, self->m_alive, self->m_load});
}

gboolean GtkWebView::loadFailed(WebKitWebView*, int, char*, GError* error, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    // A load stopped or replaced by the next one is no failure to report.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        return FALSE;
    self->m_failed = true;
    self->finish(false, {});
    return FALSE;
}

void GtkWebView::textRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TextRequest> request(static_cast<TextRequest*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool current = !request->alive.expired() && request->load == request->view->m_load;
    if (!value) {
        g_error_free(error);
        if (current)
            request->view->finish(true, {});
        return;
    }
    std::string text;
    if (jsc_value_is_string(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    g_object_unref(value);
    if (current)
        request->view->finish(true, text);
}

namespace {

struct Snapshot {
    bool done = false;
    bool abandoned = false;
    GdkTexture* texture = nullptr;
};

void snapshotTaken(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Snapshot>> held(static_cast<std::shared_ptr<Snapshot>*>(data));
    Snapshot& snapshot = **held;
    snapshot.texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    snapshot.done = true;
    if (snapshot.abandoned && snapshot.texture)
        g_clear_object(&snapshot.texture);
}

} // namespace

std::shared_ptr<BitmapImageRep> GtkWebView::snapshot() {
    auto state = std::make_shared<Snapshot>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_get_snapshot(m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
                                 &snapshotTaken, new std::shared_ptr<Snapshot>(state));
    bool late = false;
    const guint timeout = g_timeout_add(
        SnapshotTimeoutMilliseconds,
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (!state->done && !late)
        g_main_context_iteration(nullptr, TRUE);
    if (!late)
        g_source_remove(timeout);
    if (!state->done) {
        state->abandoned = true;
        g_cancellable_cancel(cancellable);
    }
    g_object_unref(cancellable);
    if (!state->texture)
        return nullptr;
    const int width = gdk_texture_get_width(state->texture), height = gdk_texture_get_height(state->texture);
    auto rep = BitmapImageRep::make(width, height);
    // GDK's default memory layout is cairo's: premultiplied, native-endian ARGB words.
    gdk_texture_download(state->texture, rep->bitmapData(), size_t(rep->bytesPerRow()));
    rep->didChangeBitmapData();
    g_object_unref(state->texture);
    return rep;
}

} // namespace platform
