// The web view module: the only code that links WebKitGTK. The GTK backend loads it on its first web view
// (WebKitModule), so programs that show no web page never load WebKit.
#include "platform/ui/gtk/WebKitCalls.h"

#include <webkit/webkit.h>

namespace {

// A document without a body gives null there, and reading its text would throw; innerText leaves
// out markup and text that is not rendered.
constexpr const char* PageTextScript = "document.body ? document.body.innerText : ''";

WebKitWebView* webView(GtkWidget* view) {
    return WEBKIT_WEB_VIEW(view);
}

GtkWidget* newView() {
    return webkit_web_view_new();
}

void loadURI(GtkWidget* view, const char* uri) {
    webkit_web_view_load_uri(webView(view), uri);
}

void stopLoading(GtkWidget* view) {
    webkit_web_view_stop_loading(webView(view));
}

gboolean isLoading(GtkWidget* view) {
    return webkit_web_view_is_loading(webView(view));
}

gboolean isCancellation(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

void readPageText(GtkWidget* view, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    // The length of -1 means the script ends at its null byte; the two null pointers choose the
    // page's default script world and no source address.
    webkit_web_view_evaluate_javascript(webView(view), PageTextScript, -1, nullptr, nullptr, cancellable, callback,
                                        data);
}

char* readPageTextFinish(GtkWidget* view, GAsyncResult* result) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(webView(view), result, &error);
    // No value means the script failed or was cancelled, and then `error` is set and has to be
    // freed here.
    if (!value) {
        g_error_free(error);
        return nullptr;
    }
    // Both branches give memory from GLib's allocator, which the caller can g_free, and the text
    // no longer depends on `value`.
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup("");
    g_object_unref(value);
    return text;
}

void takeSnapshot(GtkWidget* view, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    webkit_web_view_get_snapshot(webView(view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 cancellable, callback, data);
}

GdkTexture* takeSnapshotFinish(GtkWidget* view, GAsyncResult* result) {
    // The error is not asked for, so a cancelled picture and a failed one look the same to the
    // caller: null.
    return webkit_web_view_get_snapshot_finish(webView(view), result, nullptr);
}

// Filled by position, so the entries must keep the order of the struct's fields. Several share a
// signature, such as `loadFinishedEvent`'s neighbours taking a view, and swapping `isLoading` with
// another of the same type would still compile.
const PlexmoraWebKitCalls Calls = {PLEXMORA_WEBKIT_CALLS_VERSION,
                                   WEBKIT_LOAD_FINISHED,
                                   &newView,
                                   &loadURI,
                                   &stopLoading,
                                   &isLoading,
                                   &isCancellation,
                                   &readPageText,
                                   &readPageTextFinish,
                                   &takeSnapshot,
                                   &takeSnapshotFinish};

} // namespace

// C linkage and default visibility keep the name findable by dlsym exactly as spelled in
// PLEXMORA_WEBKIT_ENTRY. The table is a constant of the module, so the pointer holds as long as
// the module stays loaded and is not to be freed.
extern "C" __attribute__((visibility("default"))) const PlexmoraWebKitCalls* plexmora_webkit_calls(void) {
    return &Calls;
}
