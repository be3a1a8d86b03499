/*
 * Ties a web page to a view. The native page is made on first need by native(), which also
 * installs the handler that records how a load ended and passes the result to the view's own
 * handler. After that loadURL, stopLoading and snapshot work on m_native, which stays null where
 * the backend offers no page.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"

namespace platform {

WebView::WebView(const Rect& frame) : NativeHostingView(frame) {}

WebView::~WebView() {
    // The handler captures `this`, so it is cleared before the members are destroyed.
    if (m_native)
        m_native->setLoadHandler(nullptr);
}

NativeView* WebView::nativeView() const {
    return m_native.get();
}

NativeWebView* WebView::native() {
    // The backend is asked once; a failed attempt is remembered and its reason kept.
    if (m_nativeAsked)
        return m_native.get();
    m_nativeAsked = true;
    m_native = Application::shared().backend().createNativeWebView(m_unavailableReason);
    if (!m_native)
        return nullptr;
    m_unavailableReason.clear();
    m_native->setLoadHandler([this](bool loaded, const std::string& text) {
        m_loading = false;
        m_pageText = loaded ? text : std::string();
        if (m_loadHandler)
            m_loadHandler(*this, loaded);
    });
    placeNativeView();
    return m_native.get();
}

bool WebView::showsPages() {
    return native() != nullptr;
}

void WebView::loadURL(const std::string& url) {
    m_url = url;
    m_pageText.clear();
    NativeWebView* page = native();
    if (!page) {
        static bool logged = false;
        if (!logged)
            log("web view: " + m_unavailableReason);
        logged = true;
        return;
    }
    m_loading = true;
    page->loadURL(url);
}

void WebView::stopLoading() {
    // Does not create a page.
    if (m_native && m_loading)
        m_native->stopLoading();
    m_loading = false;
}

std::optional<Image> WebView::snapshot() {
    auto rep = m_native ? m_native->snapshot() : nullptr;
    if (!rep)
        return std::nullopt;
    Image image(rep->size());
    image.addRepresentation(rep);
    return image;
}

} // namespace platform
