#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/gtk/GtkHostedWidget.h"

#include <cstdint>
#include <memory>

struct PlexmoraWebKitCalls;

namespace platform {

// A web page through WebKitGTK (reached through the web view module's calls), laid over its view's place in the
// window. When a load finishes the text the page shows is read through its script engine and handed on with the news.
class GtkWebView : public NativeWebView {
public:
    explicit GtkWebView(const PlexmoraWebKitCalls& calls);
    ~GtkWebView() override;

    void place(NativeWindow* window, const Rect& rect, bool shown) override { m_hosted.place(window, rect, shown); }
    void loadURL(const std::string& url) override;
    void stopLoading() override;
    std::shared_ptr<BitmapImageRep> snapshot() override;

private:
    static void loadChanged(GtkWidget* view, int event, gpointer data);
    static gboolean loadFailed(GtkWidget* view, int event, char* uri, GError* error, gpointer data);
    static void textRead(GObject* source, GAsyncResult* result, gpointer data);
    void finish(bool loaded, const std::string& text);
    GdkTexture* takeSnapshot(gint64 deadline);

    const PlexmoraWebKitCalls& m_calls;
    GtkWidget* m_view;
    GtkHostedWidget m_hosted;
    // Cancelled when the view goes; answers that come all the same find `m_alive` expired.
    GCancellable* m_cancellable;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Each load has its own number: the text of a load that another replaced is dropped.
    uint64_t m_load = 0;
    bool m_failed = false;
};

} // namespace platform
