#pragma once

// What the web view module (built from ui/gtk/webkit/, loaded by WebKitModule on the first web view) offers the GTK
// backend: plain C calls over GTK and GLib types, so that neither the program nor the backend links WebKit.

#include <gtk/gtk.h>

#include <stdint.h>

extern "C" {

// Raised whenever the table changes; a module of another version is refused.
#define PLEXMORA_WEBKIT_CALLS_VERSION 1u

struct PlexmoraWebKitCalls {
    uint32_t version;
    // The "load-changed" event number of a finished load.
    int loadFinishedEvent;
    // A new web view, floating. Its signals "load-changed" (view, event, data) and "load-failed" (view, event, URI,
    // error, data → gboolean) are WebKit's.
    GtkWidget* (*newView)(void);
    void (*loadURI)(GtkWidget* view, const char* uri);
    void (*stopLoading)(GtkWidget* view);
    gboolean (*isLoading)(GtkWidget* view);
    // Whether a "load-failed" error only says that the load was stopped or replaced.
    gboolean (*isCancellation)(const GError* error);
    // Reads the text the page shows; the finish gives it (g_free it) or null when it could not be read.
    void (*readPageText)(GtkWidget* view, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data);
    char* (*readPageTextFinish)(GtkWidget* view, GAsyncResult* result);
    // Takes a picture of the visible part of the page; the finish gives it (a new reference) or null.
    void (*takeSnapshot)(GtkWidget* view, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data);
    GdkTexture* (*takeSnapshotFinish)(GtkWidget* view, GAsyncResult* result);
};

// The module's one entry point.
#define PLEXMORA_WEBKIT_ENTRY "plexmora_webkit_calls"
const PlexmoraWebKitCalls* plexmora_webkit_calls(void);
}
