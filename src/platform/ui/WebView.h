#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/NativeHostingView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class NativeWebView;

// A web page in a view. Where the windowing backend shows web pages (GTK) the page is its web view laid over the
// view's place; elsewhere (the headless backend) the view shows nothing, and the first load logs why.
class WebView : public NativeHostingView {
public:
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    // Loads the page at a URL (a file URL for a page on disk), stopping the load under way.
    void loadURL(const std::string& url);
    void stopLoading();
    // The URL last asked for.
    const std::string& URL() const { return m_url; }
    bool isLoading() const { return m_loading; }
    // The text the page shows, as read when its load finished; empty before, after a failed load and headless.
    const std::string& pageText() const { return m_pageText; }
    // Runs when a load ends, loaded or not.
    void setLoadHandler(std::function<void(WebView&, bool loaded)> handler) { m_loadHandler = std::move(handler); }

    // What the view shows as a picture; none when nothing is shown or the picture cannot be taken.
    std::optional<Image> snapshot();
    // Whether pages are shown here; why not (empty when they are).
    bool showsPages();
    const std::string& unavailableReason() const { return m_unavailableReason; }

protected:
    NativeView* nativeView() const override;

private:
    NativeWebView* native();

    std::unique_ptr<NativeWebView> m_native;
    bool m_nativeAsked = false;
    std::string m_unavailableReason;
    std::string m_url;
    bool m_loading = false;
    std::string m_pageText;
    std::function<void(WebView&, bool)> m_loadHandler;
};

} // namespace platform
